/*
 * Tests how the event manager delivers events to its subscribers. A Recorder subscribes under an
 * identifier and writes each event it receives into the fixture's log, so a test can compare the
 * complete order of calls. Events go out at once with BroadcastImmediate, or wait in a queue from
 * BroadcastEvent until FireQueuedEvents. Several receivers change subscriptions or queue events
 * while being called, which shows what a running delivery does with such changes. Reference counts
 * show who still holds a receiver or an event.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/ObjectTracker.h"

namespace {

constexpr uint64_t kScene = 'SCET';
constexpr uint64_t kText = 'TKCE';

class TestEvent : public KS::Event {
public:
    uint64_t mIdentifier = 0;
    std::string mName;

    uint64_t GetEventIdentifier() const override { return mIdentifier; }
};

// Writes "receiver:event" into the log the test owns, then runs its action.
class Recorder : public KS::EventManager::EventReceiver {
public:
    uint64_t mIdentifier = 0;
    std::string mName;
    std::vector<std::string>* mLog = nullptr;
    // Optional; it runs after the log entry is written, so whatever it logs itself follows that
    // entry.
    std::function<void(Recorder&)> mAction;
    static int sDestroyed;

    ~Recorder() override { ++sDestroyed; }
    uint64_t GetEventIdentifier() const override { return mIdentifier; }
    void ReceiveEvent(const KS::Handle<KS::Event>& event) override
    {
        // The cast holds because all events in these tests come from MakeEvent, which creates a
        // TestEvent.
        mLog->push_back(mName + ":" + static_cast<TestEvent*>(event.Get())->mName);
        if (mAction) {
            mAction(*this);
        }
    }
};
int Recorder::sDestroyed = 0;

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mManager = KS::ObjectTracker::GetInstance()->CreateObject<KS::EventManager>(0);
        // The counter is static and would otherwise carry over the recorders destroyed in earlier
        // tests.
        Recorder::sDestroyed = 0;
    }

    KS::Handle<Recorder> MakeRecorder(const std::string& name, uint64_t identifier)
    {
        KS::Handle<Recorder> recorder = KS::ObjectTracker::GetInstance()->CreateObject<Recorder>(0);
        recorder->mName = name;
        recorder->mIdentifier = identifier;
        recorder->mLog = &mLog;
        return recorder;
    }

    KS::Handle<KS::Event> MakeEvent(const std::string& name, uint64_t identifier)
    {
        KS::Handle<TestEvent> event = KS::ObjectTracker::GetInstance()->CreateObject<TestEvent>(0);
        event->mName = name;
        event->mIdentifier = identifier;
        // The local handle ends here, so the caller's handle is the only one left and the event
        // starts with a count of 1.
        return event;
    }

    KS::Handle<KS::EventManager> mManager;
    // Declared after mManager and so destroyed before it. Recorders that only the manager still
    // holds die after the log, which is why their destructor must not write to it.
    std::vector<std::string> mLog;
};

using Log = std::vector<std::string>;

TEST_F(EventManagerTest, EventWithoutSubscribersReachesNobodyAndIsNotKept)
{
    KS::Handle<Recorder> scene = MakeRecorder("scene", kScene);
    mManager->Subscribe(scene);
    KS::Handle<KS::Event> event = MakeEvent("text", kText);

    mManager->BroadcastImmediate(event);
    mManager->BroadcastEvent(event);
    EXPECT_EQ(event->GetReferenceCount(), 2);  // the queue holds it until delivery
    mManager->FireQueuedEvents();

    EXPECT_TRUE(mLog.empty());
    // Back to the test's own handle: neither the immediate broadcast nor the emptied queue kept a
    // reference, though nobody listened.
    EXPECT_EQ(event->GetReferenceCount(), 1);
}

TEST_F(EventManagerTest, ReceiversAreCalledInUniqueIDOrderNotSubscriptionOrder)
{
    KS::Handle<Recorder> first = MakeRecorder("first", kScene);
    KS::Handle<Recorder> second = MakeRecorder("second", kScene);
    KS::Handle<Recorder> other = MakeRecorder("other", kText);
    // Subscribed in the reverse of creation order. The expected log follows creation, so the order
    // of these calls has no influence.
    mManager->Subscribe(second);
    mManager->Subscribe(other);
    mManager->Subscribe(first);

    mManager->BroadcastImmediate(MakeEvent("changed", kScene));

    EXPECT_EQ(mLog, (Log{"first:changed", "second:changed"}));
}

TEST_F(EventManagerTest, QueuedEventsWaitForFireAndArriveInOrder)
{
    KS::Handle<Recorder> scene = MakeRecorder("scene", kScene);
    KS::Handle<Recorder> text = MakeRecorder("text", kText);
    mManager->Subscribe(scene);
    mManager->Subscribe(text);

    // The handle passed in is a temporary, so the queue's own reference is what keeps the event
    // alive until it is fired.
    mManager->BroadcastEvent(MakeEvent("a", kScene));
    mManager->BroadcastEvent(MakeEvent("b", kText));
    mManager->BroadcastEvent(MakeEvent("c", kScene));
    EXPECT_TRUE(mLog.empty());

    mManager->FireQueuedEvents();
    // The order is that of queueing across identifiers; the two scene events are not grouped
    // together.
    EXPECT_EQ(mLog, (Log{"scene:a", "text:b", "scene:c"}));
    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog.size(), 3u);
}

TEST_F(EventManagerTest, ReceiverUnsubscribingItselfFinishesDeliveryAndGetsNoMore)
{
    KS::Handle<Recorder> leaver = MakeRecorder("leaver", kScene);
    KS::Handle<Recorder> stayer = MakeRecorder("stayer", kScene);
    // A raw pointer on purpose: a handle kept in the action would close a circle from manager to
    // receiver and back, and a receiver still subscribed would keep its manager alive.
    KS::EventManager* manager = mManager.Get();
    leaver->mAction = [manager](Recorder& self) {
        manager->Unsubscribe(KS::Handle<Recorder>(&self));
        // Touches the receiver after its subscription is gone. Without a reference held by the
        // delivery, this would use a destroyed object.
        self.mLog->push_back("after unsubscribe");
    };
    mManager->Subscribe(leaver);
    mManager->Subscribe(stayer);
    // Only the manager holds the leaver now: delivery must keep it alive through its own call.
    leaver.Clear();

    mManager->BroadcastImmediate(MakeEvent("1", kScene));
    // Already 1 after the first broadcast, so the receiver is released as soon as the delivery
    // ends and not when the manager goes.
    EXPECT_EQ(Recorder::sDestroyed, 1);
    mManager->BroadcastImmediate(MakeEvent("2", kScene));

    EXPECT_EQ(mLog, (Log{"leaver:1", "after unsubscribe", "stayer:1", "stayer:2"}));
}

TEST_F(EventManagerTest, SubscriptionChangesDuringDeliveryApplyFromTheNextEvent)
{
    KS::Handle<Recorder> changer = MakeRecorder("changer", kScene);
    KS::Handle<Recorder> removed = MakeRecorder("removed", kScene);
    KS::Handle<Recorder> added = MakeRecorder("added", kScene);
    KS::EventManager* manager = mManager.Get();
    changer->mAction = [&, manager](Recorder&) {
        manager->Unsubscribe(removed);
        manager->Subscribe(added);
    };
    mManager->Subscribe(changer);
    mManager->Subscribe(removed);

    mManager->BroadcastImmediate(MakeEvent("1", kScene));
    mManager->BroadcastImmediate(MakeEvent("2", kScene));

    // The removed receiver still gets event 1, although it was unsubscribed before its turn, and
    // the added one has to wait for event 2. The action runs again on event 2, where its repeated
    // calls change nothing.
    EXPECT_EQ(mLog, (Log{"changer:1", "removed:1", "changer:2", "added:2"}));
}

TEST_F(EventManagerTest, EventQueuedByReceiverDuringFireWaitsForTheNextFire)
{
    KS::Handle<Recorder> scene = MakeRecorder("scene", kScene);
    KS::Handle<Recorder> text = MakeRecorder("text", kText);
    // Queues an event while the queue is being delivered. It has the text identifier, so it does
    // not call this receiver again and the chain ends after one step.
    scene->mAction = [this](Recorder&) { mManager->BroadcastEvent(MakeEvent("follow-up", kText)); };
    mManager->Subscribe(scene);
    mManager->Subscribe(text);

    mManager->BroadcastEvent(MakeEvent("changed", kScene));
    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog, (Log{"scene:changed"}));

    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog, (Log{"scene:changed", "text:follow-up"}));
}

TEST_F(EventManagerTest, NullHandleAndIdentifierZeroAreIgnored)
{
    KS::Handle<Recorder> listener = MakeRecorder("listener", kScene);
    KS::Handle<Recorder> none = MakeRecorder("none", 0);
    mManager->Subscribe(listener);
    mManager->Subscribe(none);
    EXPECT_EQ(none->GetReferenceCount(), 1);  // listening to nothing: not held

    // Neither call may disturb the listener: the first handle is empty, and the second belongs to
    // a receiver that was never held.
    mManager->Unsubscribe(KS::Handle<Recorder>());
    mManager->Unsubscribe(none);
    mManager->BroadcastImmediate(MakeEvent("e", kScene));
    // Would log "none:zero" if zero were treated as an ordinary identifier shared by receiver and
    // event.
    mManager->BroadcastImmediate(MakeEvent("zero", 0));

    EXPECT_EQ(mLog, (Log{"listener:e"}));
}

TEST_F(EventManagerTest, DoubleSubscribeDeliversOnceAndOneUnsubscribeRemoves)
{
    KS::Handle<Recorder> listener = MakeRecorder("listener", kScene);
    mManager->Subscribe(listener);
    mManager->Subscribe(listener);
    // The test's handle and one from the manager. A second entry would make it 3, and one
    // Unsubscribe would not be enough to stop delivery.
    EXPECT_EQ(listener->GetReferenceCount(), 2);

    mManager->BroadcastImmediate(MakeEvent("1", kScene));
    mManager->Unsubscribe(listener);
    mManager->BroadcastImmediate(MakeEvent("2", kScene));

    EXPECT_EQ(mLog, (Log{"listener:1"}));
    EXPECT_EQ(listener->GetReferenceCount(), 1);
}

TEST_F(EventManagerTest, DestroyingTheManagerReleasesReceiversAndQueuedEvents)
{
    KS::Handle<Recorder> listener = MakeRecorder("listener", kScene);
    KS::Handle<KS::Event> event = MakeEvent("pending", kScene);
    mManager->Subscribe(listener);
    mManager->BroadcastEvent(event);

    // Drops the only handle, so the manager is destroyed here, with an event still queued.
    mManager.Clear();

    EXPECT_EQ(listener->GetReferenceCount(), 1);
    EXPECT_EQ(event->GetReferenceCount(), 1);
    // The pending event is released without being delivered, even though its listener was
    // subscribed.
    EXPECT_TRUE(mLog.empty());
}

} // namespace
