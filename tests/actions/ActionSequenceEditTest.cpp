/*
 * Checks that a running sequence keeps its place while its records are removed, inserted,
 * appended, moved or disabled, and that it stops when its holder goes. Hooks on counting actions
 * make the edits from inside Run or Update, and a shared log or counters show what ran afterwards.
 * After the start and after each frame the tests compare the pending indices with the records, as
 * each edit can shift them. Fixed cases cover single edits, and a random test mixes them over many
 * frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "actions/ActionSequence.h"
#include "actions/ActionTestSupport.h"

// Sequences edited while they run: by their own actions, in Run and in
// Update. No pending index may name a record that is gone or another one.
namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionSequence;
using KS::Handle;
using Log = std::vector<std::string>;

// Every pending index names a record, each once.
void ExpectPendingNamesRecords(const ActionSequence& sequence, const char* name)
{
    std::vector<int32_t> seen;
    for (int32_t index : sequence.GetPendingIndices()) {
        EXPECT_GE(index, 0) << name;
        EXPECT_LT(index, sequence.GetActionCount()) << name;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), index), 0) << name;
        seen.push_back(index);
    }
}

// One edit made by a running action, with the log it must leave. The log starts with the lines of
// the start call, before any of the frames, and the run must be over after the last one.
struct EditCase {
    const char* name;
    // Records: label, updates to finish, blocking.
    std::vector<std::tuple<const char*, int32_t, bool>> records;
    // Installs the edit on the actions; given the sequence and its actions by label order.
    std::function<void(ActionSequence&, std::vector<CountingAction*>&, Log&)> install;
    int frames;
    Log expected;
};

TEST(ActionSequenceEditTest, ActionsThatEditTheirRunningSequenceLeaveTheRunOnTheSameRecords)
{
    // Removing a record shifts the later ones down. In the first case X is at 1 and B at 2; once X
    // is gone B is at 1, so going on at 2 would skip it. In the second, removing A puts X, still
    // waited for, at 0.
    const EditCase cases[] = {
        {"an action removes itself while it runs: the next one still runs",
         {{"A", 0, false}, {"X", -1, true}, {"B", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log&) { a[1]->mOnRun = [&s] { s.RemoveAction(1); }; },
         1,
         {"Run A", "Run X", "Run B"}},
        {"an action removes an earlier record while it runs",
         {{"A", 0, false}, {"X", 1, true}, {"B", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log&) { a[1]->mOnRun = [&s] { s.RemoveAction(0); }; },
         2,
         {"Run A", "Run X", "Update X", "Run B"}},
        {"a waited-for action removes itself in its update: the next one runs in that frame",
         {{"W", -1, true}, {"B", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log&) {
             // W never finishes by itself, so only its removal in the second update can let B run.
             // The third frame shows that nothing more follows.
             a[0]->mOnUpdate = [&s, w = a[0]] {
                 if (w->mUpdates == 2) {
                     s.RemoveAction(0);
                 }
             };
         },
         3,
         {"Run W", "Update W", "Update W", "Run B"}},
        {"a waited-for action removes a pending one before it",
         {{"P", -1, false}, {"W", 2, true}, {"B", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log&) {
             // P is updated before W in the first frame. Its removal moves W from 1 to 0, and W
             // must still get its second update there before B runs.
             a[1]->mOnUpdate = [&s, w = a[1]] {
                 if (w->mUpdates == 1) {
                     s.RemoveAction(0);
                 }
             };
         },
         3,
         {"Run P", "Run W", "Update P", "Update W", "Update W", "Run B"}},
        {"a pending action removes the waited-for one after it",
         {{"P", 2, false}, {"W", -1, true}, {"B", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log&) {
             // This is not limited to one update. The first call removes W and lets B run; the
             // second removes index 1 again, which by then is B, already run.
             a[0]->mOnUpdate = [&s] { s.RemoveAction(1); };
         },
         3,
         {"Run P", "Run W", "Update P", "Run B", "Update P"}},
        {"an action inserts one before itself: it does not run again, the new one waits for the next run",
         {{"X", 0, false}, {"B", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log& log) {
             // The list goes from [X, B] to [X, B, N], then [N, X, B, N] and at last [N, X, B]. X
             // is now at 1, so the run must go on at 2; going on at 1 would run X again.
             a[0]->mOnRun = [&s, &log] {
                 Handle<CountingAction> added = KS::HandleCast<CountingAction>(s.AddAction(CountingAction::kType));
                 added->mLabel = "N";
                 added->mLog = &log;
                 s.InsertAction(added, 0);
                 s.RemoveAction(s.GetActionCount() - 1);
             };
         },
         1,
         {"Run X", "Run B"}},
        {"an action appended while others drain runs at the next update",
         {{"P", 2, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log& log) {
             // Limited to the first update, since the second would append another action. N is
             // started in the next frame before P gets its second update, as the expected log
             // shows.
             a[0]->mOnUpdate = [&s, &log, p = a[0]] {
                 if (p->mUpdates == 1) {
                     Handle<CountingAction> added = KS::HandleCast<CountingAction>(s.AddAction(CountingAction::kType));
                     added->mLabel = "N";
                     added->mLog = &log;
                 }
             };
         },
         3,
         {"Run P", "Update P", "Run N", "Update P"}},
        {"moving a record while it runs ends the run",
         {{"X", 0, false}, {"B", 0, false}, {"C", 0, false}},
         [](ActionSequence& s, std::vector<CountingAction*>& a, Log&) { a[0]->mOnRun = [&s] { s.MoveAction(1, 2); }; },
         2,
         {"Run X"}},
    };
    for (const EditCase& c : cases) {
        ActionScene scene;
        Log log;
        Handle<ActionSequence> sequence = scene.MakeSequence();
        std::vector<CountingAction*> actions;
        // Keeps an action alive after the sequence drops it. Otherwise an action that removes
        // itself could be destroyed, hook included, while that hook is still running. It also lets
        // the loop at the end reach removed actions.
        std::vector<Handle<CountingAction>> held;
        for (const auto& [label, finishAfter, blocking] : c.records) {
            held.push_back(scene.AddCounting(sequence, label, finishAfter, blocking, &log));
            actions.push_back(held.back().Get());
        }
        // Installed once all records exist and before the start, because some edits happen in the
        // first Run.
        c.install(*sequence, actions, log);
        scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
        ExpectPendingNamesRecords(*sequence, c.name);
        for (int frame = 0; frame < c.frames; ++frame) {
            scene.RunFrame();
            ExpectPendingNamesRecords(*sequence, c.name);
        }
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_TRUE(sequence->IsIdle()) << c.name;
        // Only idleness is required right after the last frame. The monitor gets one more frame to
        // drop its entry.
        scene.RunFrame();
        EXPECT_TRUE(scene.Monitor().GetRunningActions().empty()) << c.name;
        // The hooks refer to the sequence and the log of this pass, so they are cleared while both
        // still exist.
        for (const Handle<CountingAction>& action : held) {
            action->mOnRun = nullptr;
            action->mOnUpdate = nullptr;
        }
    }
}

// The sequence lives in a component of its owner object, as a clickable's does.
TEST(ActionSequenceEditTest, ASequenceWhoseHolderIsDestroyedStopsAtTheNextFrame)
{
    struct Case {
        const char* name;
        std::function<void(ActionScene&, Handle<KS::GameObject>&, Handle<ActionTest::SequenceHolder>&)> destroy;
    };
    const Case cases[] = {
        {"owner object removed from the scene",
         [](ActionScene& scene, Handle<KS::GameObject>& owner, Handle<ActionTest::SequenceHolder>& holder) {
             // The test's own handle would keep the component, and the sequence in it, alive after
             // the removal, so it is released first.
             holder.Clear();
             scene.GetScene().RemoveObject(owner);
             owner.Clear();
         }},
        {"component destroyed",
         [](ActionScene&, Handle<KS::GameObject>& owner, Handle<ActionTest::SequenceHolder>& holder) {
             holder.Clear();
             // The owner stays in the scene here; only the component that holds the sequence goes.
             owner->DestroyComponent(0);
         }},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        Log log;
        Handle<KS::GameObject> owner = scene.AddObject("Owner");
        Handle<ActionTest::SequenceHolder> holder = owner->AddComponent<ActionTest::SequenceHolder>();
        // The handle keeps W readable after its sequence is gone. W never ends by itself, so a
        // count that stays at 1 means the run was stopped.
        Handle<CountingAction> wait = scene.AddCounting(holder->mSequence, "W", -1, true, &log);
        scene.Monitor().RunAction(holder->mSequence, "", owner, KS::kDebugTagClick);
        scene.RunFrame();
        EXPECT_EQ(wait->mTotalUpdates, 1) << c.name;

        c.destroy(scene, owner, holder);
        scene.RunFrame();
        EXPECT_EQ(wait->mTotalUpdates, 1) << c.name;
        EXPECT_TRUE(scene.Monitor().GetRunningActions().empty()) << c.name;
        scene.RunFrame();
        EXPECT_EQ(wait->mTotalUpdates, 1) << c.name;
    }
}

// Removed from the monitor, a sequence is idle again, so the next trigger starts it.
TEST(ActionSequenceEditTest, ARemovedRunCanBeStartedAgain)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", -1, true, nullptr);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    // The context differs from the one the run was started with, and the run is still removed: the
    // sequence is enough to find the entry.
    scene.Monitor().RemoveAction(KS::ActionMonitor::ActionWithContext{sequence, KS::ActionContext{}});
    scene.RunFrame();
    EXPECT_TRUE(sequence->IsIdle());
    EXPECT_EQ(wait->mTotalUpdates, 0);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    // Run is called within each start, so two starts give 2 before any further frame.
    EXPECT_EQ(wait->mRuns, 2);
    scene.RunFrame();
    EXPECT_EQ(wait->mTotalUpdates, 1);
}

// Reset by an edit in the inspector and started again in the same frame, it
// still has one entry, so it is updated once a frame.
TEST(ActionSequenceEditTest, ASequenceResetAndRestartedBeforeTheNextUpdateKeepsOneEntry)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", -1, true, nullptr);
    scene.AddCounting(sequence, "B", 0, false, nullptr);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.RunFrame();
    // The first move ends the run and the second restores the order, so W is again the action that
    // the restart waits for.
    sequence->MoveAction(0, 1);
    sequence->MoveAction(0, 1);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.RunFrame();
    scene.RunFrame();
    EXPECT_EQ(scene.Monitor().GetRunningActions().size(), 1u);
    // This count begins again with each Run, so the update before the reset is not in it. Two
    // entries would have made it 4.
    EXPECT_EQ(wait->mUpdates, 2);
}

// Random edits by the running actions themselves, frame after frame: every
// Run and Update reaches an action that is still in the sequence, and every
// pending index names a record.
TEST(ActionSequenceEditTest, RandomEditsDuringRunsNeverReachARemovedAction)
{
    // Fixed seeds let a failure be repeated with the same build, and the trace names the seed that
    // failed.
    for (uint32_t seed : {12345u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        ActionScene scene;
        std::mt19937 random(seed);
        Handle<ActionSequence> sequence = scene.MakeSequence();
        ActionSequence& edited = *sequence;
        int calls = 0;
        int strays = 0;

        // Declared empty because the two lambdas need each other: add installs calls to hook, and
        // hook calls add. The actions hold a reference to it, so they call whatever it contains at
        // that moment.
        std::function<void(CountingAction&)> hook;
        auto add = [&](int32_t position) {
            Handle<CountingAction> action = scene.AddCounting(sequence, "R", int32_t(random() % 4), random() % 2 == 0, nullptr);
            CountingAction* raw = action.Get();
            action->mOnRun = [&hook, raw] { hook(*raw); };
            action->mOnUpdate = [&hook, raw] { hook(*raw); };
            // The action is always appended first. With four records it lands at 4: position 2
            // takes it out and puts it back at 2, while position 4 or -1 leaves it at the end. The
            // local handle keeps it alive in between.
            if (position >= 0 && position < edited.GetActionCount() - 1) {
                edited.RemoveAction(edited.GetActionCount() - 1);
                edited.InsertAction(action, position);
            }
        };
        hook = [&](CountingAction& action) {
            ++calls;
            bool present = false;
            // Compared by address, so a call that reaches an action no longer in the list counts
            // as a stray.
            for (int32_t i = 0; i < edited.GetActionCount(); ++i) {
                present = present || edited.GetAction(i).Get() == &action;
            }
            strays += present ? 0 : 1;
            const int32_t count = edited.GetActionCount();
            switch (random() % 8) {
            case 0:
                // The last record is never removed, so the count stays above zero for the
                // remainders taken below.
                if (count > 1) {
                    edited.RemoveAction(int32_t(random() % uint32_t(count)));
                }
                break;
            case 1:
                add(int32_t(random() % uint32_t(count + 1)));
                break;
            case 2:
                // A move ends the run, so it is kept to about one call in 32, or few runs would
                // get far.
                if (count > 1 && random() % 4 == 0) {
                    edited.MoveAction(int32_t(random() % uint32_t(count)), int32_t(random() % uint32_t(count + 1)));
                }
                break;
            case 3:
                edited.SetEnabled(int32_t(random() % uint32_t(count)), random() % 3 != 0);
                break;
            default:
                break;
            }
        };
        for (int i = 0; i < 6; ++i) {
            add(-1);
        }
        for (int frame = 0; frame < 400; ++frame) {
            // A run that has ended is started again with at least four records, so the edits keep
            // meeting a running sequence.
            if (sequence->IsIdle()) {
                while (sequence->GetActionCount() < 4) {
                    add(-1);
                }
                scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
            }
            scene.RunFrame();
            ExpectPendingNamesRecords(*sequence, "random edits");
            // The index may equal the count, one past the last record.
            ASSERT_LT(sequence->GetCurrentIndex(), sequence->GetActionCount() + 1);
            ASSERT_LE(scene.Monitor().GetRunningActions().size(), 1u);
        }
        // Guards against a test that passes because the hooks were hardly called: there must be
        // more than one call a frame on average.
        EXPECT_GT(calls, 400);
        EXPECT_EQ(strays, 0);
        hook = nullptr;
        for (int32_t i = 0; i < sequence->GetActionCount(); ++i) {
            // The cast holds because every record here was made by add. The hooks refer to locals
            // of this pass and are dropped before those go.
            auto* action = static_cast<CountingAction*>(sequence->GetAction(i).Get());
            action->mOnRun = nullptr;
            action->mOnUpdate = nullptr;
        }
    }
}

} // namespace
