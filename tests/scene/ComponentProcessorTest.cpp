/*
 * Checks the entry list a ComponentProcessor keeps: pairs of a component and an object, their
 * order, duplicates, lookup by index and the references they hold, and then how processors are
 * sorted by priority. The tests change the list through Add, Remove and RemoveEntries and read it
 * back by index or by running Process on a processor that records what it walks. Lifetimes are
 * tested by noting unique IDs, clearing the handles and asking the ObjectTracker whether the IDs
 * still exist. The fixture builds its processor, object and components anew for each test, so a
 * test is free to clear them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "scene/ComponentProcessor.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace {

using KS::ComponentProcessor;
using KS::GameComponent;
using KS::GameObject;
using KS::Handle;

// Has no fields, so it describes none; its type code is the one WalkingProcessor names as its own.
class Marker : public GameComponent {
public:
    int32_t GetTypeIdentifier() const override { return 'MARK'; }
    const KS::StructDescription* Describe() const override { return nullptr; }
};

// Walks its entries the way concrete processors do and notes what it saw.
class WalkingProcessor : public ComponentProcessor {
public:
    void Process() override
    {
        ++mFrames;
        // Only the latest walk is kept, so a test can compare the whole list after each change.
        mSeen.clear();
        int32_t count = GetCount();
        for (int32_t i = 0; i < count; ++i) {
            mSeen.push_back(GetComponentAt(i).GetUniqueID());
        }
    }
    int32_t GetTypeIdentifier() const override { return 'MARK'; }
    const char* GetName() const override { return "WalkingProcessor"; }

    int mFrames = 0;
    std::vector<uint64_t> mSeen;
};

// A logic-phase processor of a given priority that serves no component type.
class RankedProcessor : public ComponentProcessor {
public:
    // Counts its runs, which shows that a processor without entries is still run.
    void Process() override { ++mFrames; }
    ProcessPhase GetProcessPhase() const override { return kPhaseLogic; }
    int32_t GetTypeIdentifier() const override { return -1; }
    const char* GetName() const override { return "RankedProcessor"; }
    int32_t GetPhasePriority() const override { return mPriority; }

    int32_t mPriority = 100;
    int mFrames = 0;
};

// The returned handle is the new object's first holder: once it and all copies are cleared, the
// object is gone.
template <typename T>
Handle<T> Make()
{
    return Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(0));
}

// Takes an ID rather than a handle, since a handle would itself keep the object alive.
bool Alive(uint64_t uniqueID)
{
    return KS::ObjectTracker::GetInstance()->IsValid(uniqueID);
}

class ComponentProcessorTest : public ::testing::Test {
protected:
    // Reads the list by index without calling Process, so mSeen and mFrames stay as they were.
    std::vector<uint64_t> EntryComponents() const
    {
        std::vector<uint64_t> ids;
        for (int32_t i = 0; i < mProcessor->GetCount(); ++i) {
            ids.push_back(mProcessor->GetComponentAt(i).GetUniqueID());
        }
        return ids;
    }

    // Members are built in this order, so mObject exists before any object a test makes; the test
    // of the unique ID order relies on that.
    Handle<WalkingProcessor> mProcessor = Make<WalkingProcessor>();
    Handle<GameObject> mObject = Make<GameObject>();
    Handle<GameComponent> mFirst = Make<Marker>();
    Handle<GameComponent> mSecond = Make<Marker>();
    Handle<GameComponent> mThird = Make<Marker>();
};

TEST_F(ComponentProcessorTest, DefaultsRunInTheSimulationPhaseAtPriority100)
{
    EXPECT_EQ(mProcessor->GetProcessPhase(), ComponentProcessor::kPhaseSimulation);
    // Pins the number as well as the name, so renumbering the phases fails here.
    EXPECT_EQ(int32_t(mProcessor->GetProcessPhase()), 2);
    EXPECT_EQ(mProcessor->GetPhasePriority(), 100);
    EXPECT_STREQ(mProcessor->GetName(), "WalkingProcessor");
}

TEST_F(ComponentProcessorTest, EntriesKeepTheOrderOfAddAndRemoveTakesTheFirstMatch)
{
    mProcessor->Add(mFirst, mObject);
    mProcessor->Add(mSecond, mObject);
    mProcessor->Add(mThird, mObject);
    mProcessor->Add(mFirst, mObject);  // registered twice: two entries
    mProcessor->Process();
    EXPECT_EQ(mProcessor->mSeen, (std::vector<uint64_t>{mFirst.GetUniqueID(), mSecond.GetUniqueID(),
                                                         mThird.GetUniqueID(), mFirst.GetUniqueID()}));

    // The component stands at indices 0 and 3; the entry at 0 goes and the one at 3 stays last.
    mProcessor->Remove(mFirst, mObject);
    EXPECT_EQ(EntryComponents(), (std::vector<uint64_t>{mSecond.GetUniqueID(), mThird.GetUniqueID(),
                                                        mFirst.GetUniqueID()}));
    mProcessor->Remove(mThird, mObject);  // the middle one
    EXPECT_EQ(EntryComponents(), (std::vector<uint64_t>{mSecond.GetUniqueID(), mFirst.GetUniqueID()}));

    // Both handles must match.
    Handle<GameObject> stranger = Make<GameObject>();
    mProcessor->Remove(mSecond, stranger);
    // This pair went two removals earlier, so nothing matches and the count stays at 2.
    mProcessor->Remove(mThird, mObject);
    EXPECT_EQ(mProcessor->GetCount(), 2);
    EXPECT_TRUE(mProcessor->GetObjectAt(1).Equal(mObject));
}

// Entries and removals named by index into {first, second, third}; a pair
// on the stranger object matches nothing.
struct BatchCase {
    const char* what;
    // An index may repeat in entries and in removed: each repeat is one more entry, or one more
    // removal of the same pair.
    std::vector<int> entries;
    std::vector<int> removed;
    // Pairs the removed components with an object that no entry has.
    bool onStranger;
    std::vector<int> remaining;
};

TEST_F(ComponentProcessorTest, RemovingManyEntriesAtOnceActsAsRemovingThemOneByOne)
{
    const std::vector<BatchCase> cases = {
        {"the middle one", {0, 1, 2}, {1}, false, {0, 2}},
        {"the first and last", {0, 1, 2}, {2, 0}, false, {1}},
        {"registered twice, removed once: the first goes", {0, 1, 0, 2}, {0}, false, {1, 0, 2}},
        {"registered twice, removed twice", {0, 1, 0}, {0, 0}, false, {1}},
        {"removed more often than registered", {0, 1}, {0, 0, 0}, false, {1}},
        {"a pair not registered", {0, 1}, {2}, false, {0, 1}},
        {"both handles must match", {0, 1}, {0, 1}, true, {0, 1}},
        {"everything", {2, 1, 0}, {0, 1, 2}, false, {}},
    };
    const Handle<GameComponent> components[] = {mFirst, mSecond, mThird};
    const Handle<GameObject> stranger = Make<GameObject>();
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case fills a processor of its own, so no entries carry over from the case before.
        Handle<WalkingProcessor> processor = Make<WalkingProcessor>();
        for (int index : c.entries) {
            processor->Add(components[index], mObject);
        }
        std::vector<ComponentProcessor::Entry> removed;
        for (int index : c.removed) {
            removed.push_back({components[index], c.onStranger ? stranger : mObject});
        }
        // Taken after the Adds, so that only RemoveEntries can change it before the comparison
        // below.
        const uint64_t revision = processor->GetEntryRevision();
        processor->RemoveEntries(removed);

        std::vector<uint64_t> expected;
        for (int index : c.remaining) {
            expected.push_back(components[index].GetUniqueID());
        }
        processor->Process();
        EXPECT_EQ(processor->mSeen, expected);
        // The revision has to change exactly when an entry went. Removing {0, 0, 0} from {0, 1}
        // leaves one of two entries, so it changes; removing {2} from {0, 1} leaves both, so it
        // must not.
        EXPECT_EQ(processor->GetEntryRevision() != revision, c.remaining.size() != c.entries.size());
        for (int32_t i = 0; i < processor->GetCount(); ++i) {
            EXPECT_TRUE(processor->GetObjectAt(i).Equal(mObject));
        }
    }
}

TEST_F(ComponentProcessorTest, EntriesRemovedAtOnceLetGoOfWhatTheyHeld)
{
    const uint64_t component = mFirst.GetUniqueID();
    const uint64_t object = mObject.GetUniqueID();
    mProcessor->Add(mFirst, mObject);
    mProcessor->Add(mSecond, mObject);
    // This list holds handles of its own. With the fixture's two cleared below, it and the
    // processor's entries are the only holders left.
    std::vector<ComponentProcessor::Entry> removed = {{mFirst, mObject}};
    mFirst.Clear();
    mObject.Clear();
    mProcessor->RemoveEntries(removed);
    EXPECT_TRUE(Alive(component));  // the caller's list still holds it
    removed.clear();
    EXPECT_FALSE(Alive(component));
    EXPECT_TRUE(Alive(object));  // the second entry's
    EXPECT_EQ(mProcessor->GetCount(), 1);
}

TEST_F(ComponentProcessorTest, IndicesOutsideTheListGiveNullHandles)
{
    // With one entry only index 0 is in range: 1 is the first past the end, and -1 lies before the
    // start.
    mProcessor->Add(mFirst, mObject);
    EXPECT_FALSE(mProcessor->GetObjectAt(1).Valid());
    EXPECT_FALSE(mProcessor->GetObjectAt(-1).Valid());
    EXPECT_FALSE(mProcessor->GetComponentAt(1).Valid());
    EXPECT_TRUE(mProcessor->GetComponentAt(0).Equal(mFirst));
}

TEST_F(ComponentProcessorTest, EntriesHoldComponentAndObjectAlive)
{
    uint64_t component = mFirst.GetUniqueID();
    uint64_t object = mObject.GetUniqueID();
    mProcessor->Add(mFirst, mObject);
    mFirst.Clear();
    mObject.Clear();
    EXPECT_TRUE(Alive(component));
    EXPECT_TRUE(Alive(object));

    // The test has given up its own handles, so the pair to remove is read from the entry itself.
    mProcessor->Remove(mProcessor->GetComponentAt(0), mProcessor->GetObjectAt(0));
    EXPECT_FALSE(Alive(component));
    EXPECT_FALSE(Alive(object));

    // A processor going away releases what it still holds.
    Handle<GameComponent> held = Make<Marker>();
    uint64_t heldID = held.GetUniqueID();
    // The object is made in the call and has no other holder than the entry.
    mProcessor->Add(held, Make<GameObject>());
    held.Clear();
    // Drops the last handle to the processor, which destroys it together with its entries.
    mProcessor.Clear();
    EXPECT_FALSE(Alive(heldID));
}

TEST_F(ComponentProcessorTest, DistinctObjectsAreListedOnceInUniqueIdOrder)
{
    // Made after mObject but registered first, so a list in the order of Add would put it in
    // front; by unique ID mObject comes first.
    Handle<GameObject> later = Make<GameObject>();
    mProcessor->Add(mFirst, later);
    mProcessor->Add(mSecond, mObject);
    mProcessor->Add(mThird, later);  // a second component on the same object

    std::vector<Handle<GameObject>> objects = {Make<GameObject>()};  // kept: the result is appended
    mProcessor->AppendDistinctObjects(objects);
    // One object that was already there plus two distinct ones from three entries.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_TRUE(objects[1].Equal(mObject));
    EXPECT_TRUE(objects[2].Equal(later));
}

TEST(ComponentProcessorPhaseTest, ProcessorsWithoutATypeStillRunAndSortByPriority)
{
    std::vector<Handle<ComponentProcessor>> phase;
    // Sorted, these are 10, 50, 100, 100, which are the entries at 3, 1, 0 and 2.
    for (int32_t priority : {100, 50, 100, 10}) {
        Handle<RankedProcessor> processor = Make<RankedProcessor>();
        processor->mPriority = priority;
        phase.push_back(processor);
    }
    // Sorting reorders the vector in place, so the registration order is noted beforehand.
    std::vector<uint64_t> before;
    for (const Handle<ComponentProcessor>& processor : phase) {
        before.push_back(processor.GetUniqueID());
    }
    ComponentProcessor::SortByPhasePriority(phase);
    std::vector<uint64_t> after;
    for (const Handle<ComponentProcessor>& processor : phase) {
        after.push_back(processor.GetUniqueID());
        EXPECT_EQ(processor->GetProcessPhase(), ComponentProcessor::kPhaseLogic);
        EXPECT_EQ(processor->GetTypeIdentifier(), -1);
        EXPECT_EQ(processor->GetCount(), 0);
        processor->Process();
    }
    // Lower first; the two at 100 keep their registration order.
    EXPECT_EQ(after, (std::vector<uint64_t>{before[3], before[1], before[0], before[2]}));
    for (const Handle<ComponentProcessor>& processor : phase) {
        // The run counter belongs to the test's class, hence the cast back from the base handle.
        EXPECT_EQ(KS::HandleCast<RankedProcessor>(processor)->mFrames, 1);
    }
}

} // namespace
