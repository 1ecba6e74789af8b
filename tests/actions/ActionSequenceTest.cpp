/*
 * Drives action sequences through an action monitor and checks what runs, in which frame, and what
 * state is left behind. Most tests build an ActionScene, append counting actions whose finish
 * count and blocking flag set the timing, start the sequence through the monitor and then step
 * whole frames. A start runs actions at once, up to the first unfinished blocking one; later
 * progress needs frames. The evidence comes from the actions' log and counters, the sequence's
 * idle, pending and name queries, and the monitor's list of running actions. The last tests cover
 * editing: reordering, adding by type and the editor's list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionSequence.h"
#include "actions/ActionTestSupport.h"

namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionSequence;
using KS::Handle;
using Log = std::vector<std::string>;

// A finish count of 0 makes an action complete as soon as Run returns, so B's blocking flag has
// nothing to hold back. The frame afterwards must add no Update entry, which is why the log is
// still two long at the end.
TEST(ActionSequenceTest, InstantActionsRunToTheEndInsideTheStartAndNeverJoinTheRunningList)
{
    ActionScene scene;
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "A", 0, false, &log);
    scene.AddCounting(sequence, "B", 0, true, &log);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_EQ(log, (Log{"Run A", "Run B"}));
    EXPECT_TRUE(sequence->IsIdle());
    scene.RunFrame();
    EXPECT_TRUE(scene.Monitor().GetRunningActions().empty());
    EXPECT_EQ(log.size(), 2u);
}

// Frames of 0.25 s; the action processor updates once per frame.
TEST(ActionSequenceTest, ABlockingActionHoldsTheRestUntilTheFrameItCompletes)
{
    ActionScene scene;
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "X", 2, true, &log);
    scene.AddCounting(sequence, "A", 0, false, &log);
    scene.AddCounting(sequence, "B", 0, false, &log);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    // X has had 0 of its 2 updates, so the start stops at index 0 and neither A nor B has run.
    EXPECT_EQ(log, (Log{"Run X"}));
    EXPECT_EQ(sequence->GetCurrentIndex(), 0);

    scene.RunFrame();
    EXPECT_EQ(log, (Log{"Run X", "Update X"}));
    scene.RunFrame();
    // The second update brings X to 2 of 2, and the same frame goes on to run A and B instead of
    // leaving them for a third.
    EXPECT_EQ(log, (Log{"Run X", "Update X", "Update X", "Run A", "Run B"}));
    EXPECT_TRUE(sequence->IsIdle());
    // The list is checked one frame after the sequence went idle, so this test does not pin down
    // the moment the entry leaves it.
    scene.RunFrame();
    EXPECT_TRUE(scene.Monitor().GetRunningActions().empty());
}

TEST(ActionSequenceTest, ANonBlockingActionLetsTheRestRunAndTheSequenceDrainsUntilItCompletes)
{
    ActionScene scene;
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "X", 3, false, &log);
    scene.AddCounting(sequence, "A", 0, false, &log);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_EQ(log, (Log{"Run X", "Run A"}));
    EXPECT_FALSE(sequence->Complete());
    // X still waits for its three updates, so index 0 is pending although A, which comes after it,
    // has already finished.
    EXPECT_EQ(sequence->GetPendingIndices(), std::vector<int32_t>{0});

    // Two updates leave X at 2 of 3; the third frame completes it and with it the whole sequence.
    scene.RunFrames(2);
    EXPECT_FALSE(sequence->Complete());
    EXPECT_EQ(scene.Monitor().GetRunningActions().size(), 1u);
    scene.RunFrame();
    EXPECT_TRUE(sequence->IsIdle());
    EXPECT_EQ(log, (Log{"Run X", "Run A", "Update X", "Update X", "Update X"}));
    scene.RunFrame();
    EXPECT_TRUE(scene.Monitor().GetRunningActions().empty());
}

TEST(ActionSequenceTest, DisabledRecordsNeitherRunNorAppearInTheDebugLog)
{
    ActionScene scene;
    scene.GiveDebugLog("disabled");
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "A", 0, false, &log);
    scene.AddCounting(sequence, "B", 0, true, &log);
    scene.AddCounting(sequence, "C", 0, false, &log);
    // Index 1 is B. It is passed over both as a run and as a blocker, so C follows A within the
    // same start.
    sequence->SetEnabled(1, false);
    Handle<KS::GameObject> owner = scene.AddObject("Door");
    scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagClick);
    EXPECT_EQ(log, (Log{"Run A", "Run C"}));
    // The tail of each line is the action's summary, here the word Count and the label.
    EXPECT_EQ(scene.LogLines(), (Log{"[0 (0)] Click: [Door]: Count A", "[0 (0)] Click: [Door]: Count C"}));
}

// The owner's name, the run name when there is one, and "none" without an owner.
TEST(ActionSequenceTest, DebugLinesNameTheOwnerAndTheRun)
{
    ActionScene scene;
    scene.GiveDebugLog("names");
    Handle<ActionSequence> sequence = scene.MakeSequence();
    // With a finish count of 0 the sequence is idle again after the first start, so the second
    // start is accepted and writes its own line. The null log just turns off the action's own
    // notes.
    scene.AddCounting(sequence, "A", 0, false, nullptr);
    scene.Monitor().RunAction(sequence, "Case Check", scene.AddObject("Lamp"), KS::kDebugTagHover);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagFocus);
    EXPECT_EQ(scene.LogLines(),
              (Log{"[0 (0)] Hover: [Lamp] (Case Check): Count A", "[0 (0)] Focus: [none]: Count A"}));
}

TEST(ActionSequenceTest, WithoutADebugManagerNothingIsLogged)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "A", 0, false, nullptr);
    scene.Monitor().RunAction(sequence, "", scene.AddObject("Lamp"), KS::kDebugTagHover);
    // GiveDebugLog was not called, so the root holds no debug manager and the run above had to
    // finish without one.
    EXPECT_FALSE(scene.Root().Get<KS::DebugManager>().Valid());
    EXPECT_TRUE(sequence->IsIdle());
}

// A trigger that arrives while the sequence runs is dropped: the run name
// stays, and the sequence is updated once a frame, not twice.
TEST(ActionSequenceTest, StartingARunningSequenceIsDropped)
{
    ActionScene scene;
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    // Three updates are more than the two frames below supply, so the sequence is still running
    // when the last checks read its name and its entry.
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", 3, true, &log);
    scene.Monitor().RunAction(sequence, "First", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.Monitor().RunAction(sequence, "Second", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.RunFrame();
    // The second start came before any update and this one comes after the first, so both moments
    // are covered. A duplicate entry in the running list would push the total above two updates.
    scene.Monitor().RunAction(sequence, "Third", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.RunFrame();
    EXPECT_STREQ(sequence->GetRunName(), "First");
    EXPECT_EQ(wait->mRuns, 1);
    EXPECT_EQ(wait->mTotalUpdates, 2);
    EXPECT_EQ(scene.Monitor().GetRunningActions().size(), 1u);
}

// Within one frame, before the monitor's update: a sequence stopped by its
// holder and started again keeps one entry and runs the second start's run;
// one taken out again leaves nothing to update.
TEST(ActionSequenceTest, StartsAndStopsWithinOneFrameLeaveAtMostOneEntry)
{
    struct Case {
        const char* name;
        bool removeAfterStart;
        size_t running;
        int32_t runs;
        int32_t updates;
        const char* runName;
    };
    // In the first case W runs for First and again for Second, giving 2 runs, but the single entry
    // gives 1 update in the frame. In the second case the one run is over before the frame, so
    // there are 0 updates, and the name First can still be read.
    const Case cases[] = {
        {"stopped and started again", false, 1, 2, 1, "Second"},
        {"taken out again", true, 0, 1, 0, "First"},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        Handle<ActionSequence> sequence = scene.MakeSequence();
        // W does not finish by itself, so a run ends here through the Reset or the removal below.
        Handle<CountingAction> wait = scene.AddCounting(sequence, "W", -1, true, nullptr);
        scene.Monitor().RunAction(sequence, "First", Handle<KS::GameObject>(), KS::kDebugTagClick);
        if (c.removeAfterStart) {
            // The context passed is a default one, not the one from the start, so the test counts
            // on the sequence being enough to find its entry. The idle check below shows that
            // removal also ends the run.
            scene.Monitor().RemoveAction(KS::ActionMonitor::ActionWithContext{sequence, KS::ActionContext{}});
        } else {
            // Reset goes to the sequence and not through the monitor, so the entry from the first
            // start may still be listed when the second start arrives.
            sequence->Reset();
            scene.Monitor().RunAction(sequence, "Second", Handle<KS::GameObject>(), KS::kDebugTagClick);
        }
        scene.RunFrame();
        EXPECT_EQ(scene.Monitor().GetRunningActions().size(), c.running) << c.name;
        EXPECT_EQ(wait->mRuns, c.runs) << c.name;
        EXPECT_EQ(wait->mTotalUpdates, c.updates) << c.name;
        EXPECT_STREQ(sequence->GetRunName(), c.runName) << c.name;
        EXPECT_EQ(sequence->IsIdle(), c.running == 0) << c.name;
    }
}

// The run name is the sequence's own copy: a long name, a shorter one after
// it, and a restart handed the sequence's own name each read back whole;
// no name reads as "".
TEST(ActionSequenceTest, TheRunNameIsKeptWhateverTheCallerPasses)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "W", -1, true, nullptr);
    const std::string longName(100, 'x');
    std::string caller = longName;
    scene.Monitor().RunAction(sequence, caller.c_str(), Handle<KS::GameObject>(), KS::kDebugTagClick);
    // The new text is shorter than the old and fits the string's existing buffer, so a sequence
    // that had kept the pointer would now read this instead of the 100 x's.
    caller.assign("overwritten by the caller");
    EXPECT_EQ(std::string(sequence->GetRunName()), longName);
    // Without the Reset the endless action would keep the sequence running, and the next start
    // would be dropped together with its name.
    sequence->Reset();
    scene.Monitor().RunAction(sequence, "Click", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_STREQ(sequence->GetRunName(), "Click");
    sequence->Reset();
    // The argument may point into the sequence's own storage, so the copy must not clear or free
    // that storage before it has read the name.
    scene.Monitor().RunAction(sequence, sequence->GetRunName(), Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_STREQ(sequence->GetRunName(), "Click");
    sequence->Reset();
    scene.Monitor().RunAction(sequence, nullptr, Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_STREQ(sequence->GetRunName(), "");
}

// An action that starts its own sequence (a trigger sent to its own object)
// adds no second run.
TEST(ActionSequenceTest, ASequenceThatStartsItselfKeepsOneRun)
{
    ActionScene scene;
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    ActionSequence* raw = sequence.Get();
    KS::ActionMonitor* monitor = &scene.Monitor();
    Handle<CountingAction> again = scene.AddCounting(sequence, "Again", 0, false, &log);
    // The callback fires inside Again's Run, in the middle of the outer start, when the sequence
    // is already busy. It captures a raw pointer and wraps it in a handle just for the call, so
    // the action stores no handle to the sequence that holds it.
    again->mOnRun = [monitor, raw] { monitor->RunActionWithCurrentContext(Handle<ActionSequence>(raw), "Again"); };
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", 2, true, &log);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    // W completes in the second frame. The third gives a wrongly queued extra run the chance to
    // show up in the counts below.
    scene.RunFrames(3);
    EXPECT_EQ(again->mRuns, 1);
    EXPECT_EQ(wait->mTotalUpdates, 2);
    EXPECT_TRUE(sequence->IsIdle());
    again->mOnRun = nullptr;
}

// Started by a processor before the action processor: updated in the same
// frame; by one after it: in the next.
TEST(ActionSequenceTest, WhereTheStarterRunsDecidesTheFrameOfTheFirstUpdate)
{
    struct Case {
        const char* name;
        int32_t priority;
        int32_t updatesInStartFrame;
    };
    // The action processor sits between the two priorities, and the lower number runs first: 99
    // gives 1 update in the start frame and 2 after the next, while 101 gives 0 and then 1.
    const Case cases[] = {{"before the action processor", 99, 1}, {"after it", 101, 0}};
    for (const Case& c : cases) {
        ActionScene scene;
        Handle<ActionSequence> sequence = scene.MakeSequence();
        Handle<CountingAction> wait = scene.AddCounting(sequence, "W", -1, true, nullptr);
        KS::ActionMonitor* monitor = &scene.Monitor();
        ActionSequence* raw = sequence.Get();
        Handle<SceneTest::RecordingProcessor> starter = scene.AddProcessor(c.priority, [monitor, raw] {
            monitor->RunAction(Handle<ActionSequence>(raw), "", Handle<KS::GameObject>(), KS::kDebugTagEnabled);
        });
        scene.RunFrame();
        EXPECT_EQ(wait->mTotalUpdates, c.updatesInStartFrame) << c.name;
        // The starter stays in the scene but starts nothing from here on, so what the second frame
        // adds is the update alone.
        starter->mStep = nullptr;
        scene.RunFrame();
        EXPECT_EQ(wait->mTotalUpdates, c.updatesInStartFrame + 1) << c.name;
    }
}

TEST(ActionSequenceTest, MoveActionSwapsNeighboursOrMovesToTheEndAndLeavesTheSequenceIdle)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        int32_t position;
        const char* order;
    };
    // The target is the index where the action ends up, except that 5, the count, means the end: C
    // lands on index 4, and 4 is returned. Moving 1 to 2 turns ABCDE into ACBDE, so a step to the
    // next index is a real swap; inserting B before C would have changed nothing.
    const Case cases[] = {
        {"to the end", 2, 5, 4, "ABDEC"},
        {"next neighbour", 1, 2, 2, "ACBDE"},
        {"previous neighbour", 3, 2, 2, "ABDCE"},
        {"far forward", 0, 3, 3, "BCDAE"},
        {"far back", 4, 1, 1, "AEBCD"},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        Handle<ActionSequence> sequence = scene.MakeSequence();
        for (const char* label : {"A", "B", "C", "D", "E"}) {
            scene.AddCounting(sequence, label, -1, true, nullptr);
        }
        scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
        // Gives the idle check below its meaning: A is endless and blocking and holds the
        // sequence, so a later idle state must come from the move.
        ASSERT_FALSE(sequence->IsIdle());
        EXPECT_EQ(sequence->MoveAction(c.from, c.to), c.position) << c.name;
        std::string order;
        for (int32_t i = 0; i < sequence->GetActionCount(); ++i) {
            order += KS::HandleCast<CountingAction>(sequence->GetAction(i))->mLabel;
        }
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_TRUE(sequence->IsIdle()) << c.name;
        // Pending entries are indices, and after a move an old index could stand for a different
        // action.
        EXPECT_TRUE(sequence->GetPendingIndices().empty()) << c.name;
    }
}

TEST(ActionSequenceTest, AnUnknownTypeAddsNothing)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    // No factory is registered for this tag by the test support, so the returned handle is empty.
    // The count shows that no blank record was left behind either.
    EXPECT_FALSE(sequence->AddAction('ZZZZ').Valid());
    EXPECT_EQ(sequence->GetActionCount(), 0);
}

// The editor's view: per-record state, and edited cells taken back.
TEST(ActionSequenceTest, TheActionListShowsStateAndTakesEditedCellsBack)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    sequence->AddAction('ATWT');
    // X is non-blocking and endless, so after the start it is the one pending record; the disabled
    // wait in record 0 is passed over.
    scene.AddCounting(sequence, "X", -1, false, nullptr);
    sequence->SetEnabled(0, false);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);

    const KS::ActionList* list = sequence->GetInfo();
    // Asserted, not just expected, because the code below indexes the list's arrays at 0 and 1.
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(list->infos[0]->description->name, "Wait");
    EXPECT_EQ(list->states[0].enabled, 0);
    EXPECT_EQ(list->states[0].pending, 0);
    EXPECT_EQ(list->states[1].enabled, 1);
    EXPECT_EQ(list->states[1].pending, 1);
    ASSERT_NE(list->fields[0], nullptr);
    EXPECT_EQ(list->fields[0][0].id, uint32_t('WTSC'));

    // An edited cell carries its new value and a modified flag; UpdateInfo takes the value over
    // and clears the flag. The enabled state is written directly, with no flag of its own set
    // here.
    list->fields[0][0].value.floatValue = 2.5f;
    list->fields[0][0].modified = 1;
    list->states[0].enabled = 1;
    sequence->UpdateInfo(list);
    EXPECT_EQ(list->fields[0][0].modified, 0);
    EXPECT_TRUE(sequence->GetRecord(0)->enabled);
    EXPECT_STREQ(sequence->GetAction(0)->GetSummary()->CString(), "Wait 2.5 seconds");

    // Rebuilt from its own list: new actions with the same settings, idle.
    sequence->InitFromInfo(sequence->GetInfo());
    ASSERT_EQ(sequence->GetActionCount(), 2);
    // X was pending before the rebuild, so being idle here means the old run was not carried over.
    EXPECT_TRUE(sequence->IsIdle());
    EXPECT_STREQ(sequence->GetAction(0)->GetSummary()->CString(), "Wait 2.5 seconds");
    // X is compared by type alone, since its description lists no fields through which a label
    // could be carried over.
    EXPECT_EQ(sequence->GetAction(1)->GetTypeIdentifier(), CountingAction::kType);
}

} // namespace
