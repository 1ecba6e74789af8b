#include <gtest/gtest.h>

#include "actions/TriggerTestSupport.h"
#include "core/ByteOrder.h"
#include "core/TimeManager.h"
#include "network/SessionManager.h"

// Event receivers started by the scene's event processor, frame by frame.
namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionSequence;
using KS::EventComponent;
using KS::Handle;
using KS::SessionManager;
using TriggerTest::AddReceiver;

// Runs of a receiver's counting action after each of the frames.
struct ReceiverProbe {
    Handle<KS::GameObject> object;
    Handle<CountingAction> action;
};

ReceiverProbe MakeReceiver(ActionScene& scene, int32_t type, int32_t finishAfter)
{
    ReceiverProbe probe;
    probe.object = scene.AddObject("Receiver");
    probe.object->SetEnabledFlag(true);
    Handle<ActionSequence> sequence = AddReceiver(*probe.object, type);
    probe.action = scene.AddCounting(sequence, "R", finishAfter, true, nullptr);
    return probe;
}

TEST(EventReceiverTest, StartRunsOnceEvenOnADisabledObject)
{
    ActionScene scene;
    ReceiverProbe probe = MakeReceiver(scene, EventComponent::kStart, 0);
    probe.object->SetEnabledFlag(false);
    scene.RunFrames(3);
    EXPECT_EQ(probe.action->mRuns, 1);
}

// A run that ends inside its frame restarts the next frame; one that waits
// restarts only after it ends; a stopped clock stops them.
TEST(EventReceiverTest, IdleRunsEveryFrameItsSequenceIsIdleAndItsClockRuns)
{
    ActionScene scene;
    ReceiverProbe quick = MakeReceiver(scene, EventComponent::kIdle, 0);
    ReceiverProbe slow = MakeReceiver(scene, EventComponent::kIdle, 2);
    scene.RunFrames(4);
    EXPECT_EQ(quick.action->mRuns, 4);
    EXPECT_EQ(slow.action->mRuns, 2);

    Handle<KS::GameObject> parent = scene.AddObject("Clocked");
    parent->SetEnabledFlag(true);
    quick.object->SetParent(parent, 0);
    parent->SetClockIdentifier(42);
    scene.Time().RegisterClock(42);
    scene.Time().SetTimeScale(42, 0.0f);
    scene.RunFrame();  // the scale takes effect from the next frame on
    const int32_t paused = quick.action->mRuns;
    scene.RunFrames(3);
    EXPECT_EQ(quick.action->mRuns, paused);
    scene.Time().SetTimeScale(42, 1.0f);
    scene.RunFrames(3);
    EXPECT_GE(quick.action->mRuns, paused + 2);

    slow.object->SetEnabledFlag(false);
    const int32_t runs = slow.action->mRuns;
    scene.RunFrames(6);
    EXPECT_EQ(slow.action->mRuns, runs);
}

// Enabled and Disabled follow the object's state with its ancestors; a
// change while the sequence still runs is dropped, not remembered.
TEST(EventReceiverTest, EnabledAndDisabledRunOnChangesSeenByTheProcessor)
{
    ActionScene scene;
    ReceiverProbe enabled = MakeReceiver(scene, EventComponent::kEnabled, 0);
    ReceiverProbe disabled = MakeReceiver(scene, EventComponent::kDisabled, 0);
    Handle<KS::GameObject> parent = scene.AddObject("Parent");
    parent->SetEnabledFlag(true);
    enabled.object->SetParent(parent, 0);
    disabled.object->SetParent(parent, 1);

    scene.RunFrames(2);
    EXPECT_EQ(enabled.action->mRuns, 1);  // last-enabled starts false
    EXPECT_EQ(disabled.action->mRuns, 0);

    parent->SetEnabledFlag(false);
    scene.RunFrames(2);
    EXPECT_EQ(disabled.action->mRuns, 1);
    parent->SetEnabledFlag(true);
    scene.RunFrame();
    EXPECT_EQ(enabled.action->mRuns, 2);

    // A long Enabled run: toggling while it runs starts nothing.
    enabled.action->mFinishAfter = 5;
    parent->SetEnabledFlag(false);
    scene.RunFrame();
    parent->SetEnabledFlag(true);
    scene.RunFrame();
    EXPECT_EQ(enabled.action->mRuns, 3);
    parent->SetEnabledFlag(false);
    scene.RunFrame();
    parent->SetEnabledFlag(true);
    scene.RunFrames(8);
    EXPECT_EQ(enabled.action->mRuns, 3);
}

// Every session event maps to its receiver with parameter 1 as the table
// gives; the queue is drained whether or not receivers exist.
TEST(EventReceiverTest, SessionEventsRunTheirReceiversWithTheirParameter)
{
    ActionScene scene;
    Handle<SessionManager> session = scene.Make<SessionManager>();
    scene.Root().Set<SessionManager>(session);
    struct Case {
        SessionManager::EventType kind;
        uint32_t reason;
        int32_t receiver;
        double parameter;
    };
    // Without a session a peer has no slot: -1.
    const Case cases[] = {
        {SessionManager::kEventSessionStarted, 0, EventComponent::kSessionStarted, 0.0},
        {SessionManager::kEventSessionEnded, 0, EventComponent::kSessionEnded, 0.0},
        {SessionManager::kEventRejected, 7, EventComponent::kSessionEnded, 7.0},
        {SessionManager::kEventPeerJoined, 0, EventComponent::kPlayerJoined, -1.0},
        {SessionManager::kEventPeerLeft, 0, EventComponent::kPlayerLeft, -1.0},
        {SessionManager::kEventInviteReceived, 0, EventComponent::kInviteReceived, 0.0},
    };
    std::vector<ReceiverProbe> probes;
    std::vector<double> seen(size_t(EventComponent::kEventTypeCount), -99.0);
    KS::ActionMonitor* monitor = &scene.Monitor();
    for (int32_t type = EventComponent::kSessionStarted; type < EventComponent::kEventTypeCount; ++type) {
        ReceiverProbe probe = MakeReceiver(scene, type, 0);
        probe.object->SetEnabledFlag(false);  // session receivers run on disabled objects too
        double* slot = &seen[size_t(type)];
        probe.action->mOnRun = [monitor, slot] { *slot = monitor->GetParameter(0); };
        probes.push_back(probe);
    }
    scene.RunFrame();
    for (const Case& c : cases) {
        for (ReceiverProbe& probe : probes) {
            probe.action->mRuns = 0;
        }
        session->QueueEvent({c.kind, 3, c.reason});
        session->QueueEvent({SessionManager::kEventData, 3, 0});
        scene.RunFrame();
        for (int32_t type = EventComponent::kSessionStarted; type < EventComponent::kEventTypeCount; ++type) {
            const bool expected = type == c.receiver;
            EXPECT_EQ(probes[size_t(type - EventComponent::kSessionStarted)].action->mRuns, expected ? 1 : 0)
                << c.kind << " -> " << type;
        }
        EXPECT_EQ(seen[size_t(c.receiver)], c.parameter) << c.kind;
        EXPECT_EQ(session->PollEvent().kind, SessionManager::kEventNone);
    }
    for (ReceiverProbe& probe : probes) {
        probe.action->mOnRun = nullptr;
    }
}

// Two joins in one frame: the second starts the receiver again only when the
// first run already ended inside its start.
TEST(EventReceiverTest, ASecondSessionEventInAFrameStartsOnlyAnIdleReceiver)
{
    for (int32_t finishAfter : {0, 1}) {
        ActionScene scene;
        Handle<SessionManager> session = scene.Make<SessionManager>();
        scene.Root().Set<SessionManager>(session);
        ReceiverProbe probe = MakeReceiver(scene, EventComponent::kPlayerJoined, finishAfter);
        session->QueueEvent({SessionManager::kEventPeerJoined, 2, 0});
        session->QueueEvent({SessionManager::kEventPeerJoined, 3, 0});
        scene.RunFrame();
        EXPECT_EQ(probe.action->mRuns, finishAfter == 0 ? 2 : 1) << finishAfter;
    }
}

TEST(EventReceiverTest, TheStoredFormHoldsTheEventTypeAndTheSequence)
{
    ActionScene scene;
    Handle<EventComponent> receiver = scene.Make<EventComponent>();
    receiver->SetEventType(EventComponent::kPlayerLeft);
    receiver->GetSequence()->AddAction('ATWT');
    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const int32_t entry = receiver->Serialize(archive, -1, false);
    const uint8_t* payload = KS::GetArchivePayload(*archive, entry, 4);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(KS::LoadLittleEndian32(payload), uint32_t(EventComponent::kPlayerLeft));
    EXPECT_EQ(archive->GetChildType(entry, 0), KS::ActionSequence::kTypeIdentifier);

    Handle<EventComponent> loaded = scene.Make<EventComponent>();
    loaded->Deserialize(archive, entry);
    EXPECT_EQ(loaded->GetEventType(), EventComponent::kPlayerLeft);
    EXPECT_EQ(loaded->GetSequence()->GetActionCount(), 1);

    // Without a payload the type stays Start.
    const int32_t bare = archive->Add('EVNT', -1, nullptr, 0, true);
    Handle<EventComponent> plain = scene.Make<EventComponent>();
    plain->Deserialize(archive, bare);
    EXPECT_EQ(plain->GetEventType(), EventComponent::kStart);
}

} // namespace
