/*
 * Drives the repeating actions through small scripts built in a LogicActionScene and checks how
 * often, when and on what their bodies run. A test appends an action to a sequence, fills the
 * action's own inner sequence with steps that leave marks in global variables, then starts the
 * outer sequence and reads the marks back. Instant bodies finish inside Start. Bodies with a wait
 * need RunFrame calls, and there the exact frame counts matter, because an action learns that a
 * run has ended only when it is polled.
 */
#include <gtest/gtest.h>

#include "actions/CountChildrenAction.h"
#include "actions/LogicActionScene.h"
#include "actions/ManipulateListAction.h"
#include "actions/RepeatAction.h"
#include "actions/RepeatForEachAction.h"
#include "actions/WaitAction.h"
#include "data/GameObjectReference.h"

namespace {

using KS::ActionSequence;
using KS::GameObject;
using KS::Handle;
using KS::ListReference;
using KS::RepeatAction;
using KS::RepeatForEachAction;
using KS::ValueReference;

// GoogleTest builds a new fixture, and so a new mGame, for every test, which is why global names
// such as Runs or Index can be reused between tests. Within one test the scene is shared, so a
// loop that starts several scripts sees the variables its earlier rounds left.
class LoopActionsTest : public ::testing::Test {
protected:
    // A project list of rows holding 1, 2, ..., rows.
    ListReference MakeList(int32_t rows)
    {
        KS::ListDatabase& lists = *mGame.GetProject().mLists;
        const uint64_t id = lists.CreateList();
        lists.SetListName(id, "Cards");
        // Inserting at -1 appends, so row i holds i + 1: for rows = 3 the list reads 1, 2, 3. With
        // rows = 0 the loop is skipped and the list exists but is empty.
        for (int32_t i = 0; i < rows; ++i) {
            lists.InsertRow(id, KS::ListDatabase::ListItem::Number(double(i + 1)), -1);
        }
        return lists.GetListReference(id, Handle<GameObject>());
    }
    int32_t RowsOf(const ListReference& list) { return mGame.GetProject().mLists->GetListRowCount(list.GetListID()); }

    LogicActionScene mGame;
};

// Instant runs all happen inside the action's Run; a count below 1 still
// runs once; the count is read again before every run.
TEST_F(LoopActionsTest, RepeatRunsCountTimesAndRereadsTheCount)
{
    struct Case {
        double count;
        double budgetStep;  // the body lowers Budget, which is the count, by this much
        double runs;
    };
    // The last case traces the rereading: Budget starts at 6, the first run lowers it to 4, and
    // one run is fewer than 4, so a second starts. That run lowers it to 2, two runs have now been
    // made, and the repeat stops. A count read only once would give six runs.
    const Case cases[] = {{3.0, 0.0, 3.0}, {0.0, 0.0, 1.0}, {-2.0, 0.0, 1.0}, {6.0, 2.0, 2.0}};
    for (const Case& c : cases) {
        // A scene of its own for each case, since Runs must start from 0 again and Budget from the
        // case's count.
        LogicActionScene game;
        Handle<ActionSequence> script = game.NewSequence();
        Handle<RepeatAction> repeat = LogicActionScene::Append<RepeatAction>(script);
        repeat->SetCount(game.Global("Budget", c.count));
        game.AppendSet(repeat->GetSequence(), "Runs", "Runs + 1");
        game.AppendSet(repeat->GetSequence(), "Budget", (std::string("Budget - ") + std::to_string(c.budgetStep)).c_str());
        // This step follows the repeat in the outer script, so it copies Runs only once the repeat
        // has completed. Finding the full number in After right after Start shows that no frame
        // was needed.
        game.AppendSet(script, "After", "Runs");
        game.Start(script);
        EXPECT_EQ(game.ValueOf("Runs"), c.runs) << c.count;
        EXPECT_EQ(game.ValueOf("After"), c.runs) << "complete at once";
        EXPECT_TRUE(script->IsIdle());
    }
}

// Runs with a wait inside follow one another; the action completes at the
// poll after the last run ended.
TEST_F(LoopActionsTest, RepeatWaitsForEachRunBeforeTheNext)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<RepeatAction> repeat = LogicActionScene::Append<RepeatAction>(script);
    repeat->SetCount(ValueReference(3.0));
    mGame.AppendSet(repeat->GetSequence(), "Runs", "Runs + 1");
    LogicActionScene::Append<KS::WaitAction>(repeat->GetSequence())->SetSeconds(ValueReference(0.5));
    mGame.AppendSet(script, "After", "1");
    mGame.Start(script);
    // Each run waits 0.5 s, two frames of 0.25 s. A run the repeat starts in
    // its update joins the running list behind it, so from the second run on
    // the repeat sees a run end one frame after it did.
    const double runsAfterFrame[] = {1, 2, 2, 2, 3, 3, 3, 3};
    // Run 1 ends in frame 2 and is seen there, so run 2 starts at once. Run 2 ends in frame 4 and
    // is seen in frame 5, where run 3 starts. Run 3 ends in frame 7 and is seen in frame 8, which
    // is when the script moves on and sets After.
    const double afterAfterFrame[] = {0, 0, 0, 0, 0, 0, 0, 1};
    for (size_t frame = 0; frame < 8; ++frame) {
        mGame.RunFrame();
        EXPECT_EQ(mGame.ValueOf("Runs"), runsAfterFrame[frame]) << "frame " << frame + 1;
        EXPECT_EQ(mGame.ValueOf("After"), afterAfterFrame[frame]) << "frame " << frame + 1;
    }
    EXPECT_TRUE(script->IsIdle());
}

// A script stopped or edited while its repeat runs takes the repeat's run
// with it: the branch stops too instead of running on alone.
TEST_F(LoopActionsTest, ResettingTheScriptStopsTheRunningBranch)
{
    for (bool byEdit : {false, true}) {
        SCOPED_TRACE(byEdit);
        Handle<ActionSequence> script = mGame.NewSequence();
        Handle<RepeatAction> repeat = LogicActionScene::Append<RepeatAction>(script);
        repeat->SetCount(ValueReference(1.0));
        LogicActionScene::Append<KS::WaitAction>(repeat->GetSequence())->SetSeconds(ValueReference(1.0));
        mGame.AppendSet(repeat->GetSequence(), "Branch", "1");
        mGame.AppendSet(script, "After", "1");
        mGame.Global("Branch", 0.0);
        mGame.Start(script);
        mGame.RunFrame();
        // The branch must be waiting at this point, otherwise the checks further down would pass
        // without anything having been stopped.
        ASSERT_FALSE(repeat->GetSequence()->IsIdle());
        // Two ways to reset the script in mid-run: moving its second action to the front counts as
        // an edit, while the other path takes the script's own entry out of the monitor's running
        // list. Neither touches the branch directly, so its end must follow from the script's.
        if (byEdit) {
            script->MoveAction(1, 0);
        } else {
            for (const KS::ActionMonitor::ActionWithContext& entry : mGame.Monitor().GetRunningActions()) {
                if (entry.sequence.Equal(script)) {
                    mGame.Monitor().RemoveAction(entry);
                }
            }
        }
        // With the frame already run this makes seven frames of 0.25 s, or 1.75 s. The branch
        // waits only 1 s, so one that had survived would have set Branch to 1 by now.
        mGame.RunFrames(6);
        EXPECT_TRUE(repeat->GetSequence()->IsIdle());
        EXPECT_EQ(mGame.ValueOf("Branch"), 0.0);
        EXPECT_TRUE(mGame.Monitor().GetRunningActions().empty());
    }
}

// A count far beyond what one frame should run goes on over the next frames.
TEST_F(LoopActionsTest, RepeatOfAHugeCountOfInstantRunsSpreadsOverFrames)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<RepeatAction> repeat = LogicActionScene::Append<RepeatAction>(script);
    // The body stays empty, so every run is instant and only the limit per step can hold the
    // repeat back. Two and a half limits split into a full step in Start, a full step in the first
    // frame and a half step in the second.
    repeat->SetCount(ValueReference(2.5 * double(RepeatAction::kMaxRunsPerStep)));
    mGame.Start(script);
    EXPECT_EQ(repeat->GetRunsStarted(), RepeatAction::kMaxRunsPerStep);
    EXPECT_FALSE(script->IsIdle());
    mGame.RunFrame();
    EXPECT_EQ(repeat->GetRunsStarted(), 2 * RepeatAction::kMaxRunsPerStep);
    mGame.RunFrame();
    // Multiplying before dividing keeps the half: written as 5 / 2 first, integer division would
    // give 2 and expect the total of the frame before.
    EXPECT_EQ(repeat->GetRunsStarted(), 5 * RepeatAction::kMaxRunsPerStep / 2);
    EXPECT_TRUE(script->IsIdle());
}

TEST_F(LoopActionsTest, RepeatArchiveWithoutCountRunsOnce)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<RepeatAction> repeat = LogicActionScene::Append<RepeatAction>(script);
    repeat->SetCount(ValueReference(4.0));
    mGame.AppendSet(repeat->GetSequence(), "Runs", "Runs + 1");
    Handle<RepeatAction> copy = mGame.RoundTrip(repeat);
    EXPECT_EQ(copy->GetCount().Get(mGame.Pool()), 4.0);
    EXPECT_EQ(copy->GetSequence()->GetActionCount(), 1);
    EXPECT_STREQ(copy->GetSummary()->CString(), "Repeat 4 times...");

    // An archive built by hand, holding the action's marker and its body under a nested one but no
    // count. Reading it gives a count of 0, and as a count below 1 still runs once, the body runs
    // a single time.
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    const int32_t entry = old->AddMarker('ATRP', -1);
    Handle<ActionSequence> body = mGame.NewSequence();
    mGame.AppendSet(body, "Runs", "Runs + 1");
    const int32_t holder = old->AddMarker('ACTN', entry);
    body->Serialize(old, holder, false);
    Handle<RepeatAction> countless = mGame.ReadBack<RepeatAction>(old, entry);
    EXPECT_EQ(countless->GetCount().Get(mGame.Pool()), 0.0);
    Handle<ActionSequence> run = mGame.NewSequence();
    run->InsertAction(countless, 0);
    mGame.Start(run);
    // Neither repeat nor copy was ever started, so the one run counted here can only come from the
    // action read without a count.
    EXPECT_EQ(mGame.ValueOf("Runs"), 1.0);
}

TEST_F(LoopActionsTest, RepeatForEachRowWritesTheOneBasedIndex)
{
    const ListReference list = MakeList(3);
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<RepeatForEachAction> each = LogicActionScene::Append<RepeatForEachAction>(script);
    each->SetList(list);
    each->SetIndexVariable(mGame.Global("Index", 0.0));
    // Each run shifts the trace by one decimal digit and adds the index, so one number records
    // both order and values: 0, then 1, 12 and 123. A zero-based index would leave 12 instead.
    mGame.AppendSet(each->GetSequence(), "Trace", "Trace * 10 + Index");
    mGame.Start(script);
    EXPECT_EQ(mGame.ValueOf("Trace"), 123.0);
    EXPECT_EQ(mGame.ValueOf("Index"), 3.0);
    EXPECT_TRUE(each->Complete());
    EXPECT_STREQ(each->GetSummary()->CString(), "Repeat for each element in Cards");
}

// Runs that add a row each visit the rows there were when the step began, and
// end: the first run, started by Run, adds one before the first step counts.
TEST_F(LoopActionsTest, RepeatForEachOverAListItsRunsGrowEnds)
{
    const ListReference list = MakeList(3);
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<RepeatForEachAction> each = LogicActionScene::Append<RepeatForEachAction>(script);
    each->SetList(list);
    mGame.AppendSet(each->GetSequence(), "Visits", "Visits + 1");
    Handle<KS::ManipulateListAction> add = LogicActionScene::Append<KS::ManipulateListAction>(each->GetSequence());
    add->SetList(list);
    add->SetPlacement(KS::ManipulateListAction::kBottom);
    mGame.Start(script);
    mGame.RunFrames(3);
    // The list has 3 rows, the first run makes it 4, and the step that follows fixes its end at 4.
    // Four visits add four rows, hence 3 + 4 = 7 below. Rereading the row count before each run
    // would never let the loop catch up.
    EXPECT_EQ(mGame.ValueOf("Visits"), 4.0);
    EXPECT_EQ(RowsOf(list), 7);
    EXPECT_TRUE(script->IsIdle());
}

TEST_F(LoopActionsTest, RepeatForEachWithNothingToVisitCompletesAtOnce)
{
    const ListReference empty = MakeList(0);
    Handle<GameObject> parent = mGame.AddObject("Lonely");
    // Four rounds: each mode once with a source that exists but is empty, and once with none set
    // at all. List and parent are both filled in every round, though the mode decides which one is
    // visited.
    for (int mode : {RepeatForEachAction::kEachRow, RepeatForEachAction::kEachChild}) {
        for (bool missing : {false, true}) {
            Handle<ActionSequence> script = mGame.NewSequence();
            Handle<RepeatForEachAction> each = LogicActionScene::Append<RepeatForEachAction>(script);
            each->SetMode(mode);
            each->SetList(missing ? ListReference() : empty);
            each->GetParentObject()->SetValue(missing ? 0 : parent->GetIdentifier());
            mGame.AppendSet(each->GetSequence(), "Visits", "Visits + 1");
            mGame.Start(script);
            EXPECT_TRUE(script->IsIdle()) << mode << missing;
        }
    }
    EXPECT_EQ(mGame.ValueOf("Visits"), 0.0);
}

// In child mode each run has its child as current object; a child removed
// while a run waits shifts the rest, and the next run takes the child now at
// the next position.
TEST_F(LoopActionsTest, RepeatForEachChildMakesEachChildTheCurrentObject)
{
    Handle<GameObject> parent = mGame.AddObject("Deck");
    Handle<GameObject> children[4];
    for (int i = 0; i < 4; ++i) {
        children[i] = mGame.AddObject("Card", parent);
        // Card i gets i pips, so the number of children identifies the card: 0, 1, 2 and 3.
        for (int g = 0; g < i; ++g) {
            mGame.AddObject("Pip", children[i]);
        }
    }
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<RepeatForEachAction> each = LogicActionScene::Append<RepeatForEachAction>(script);
    each->SetMode(RepeatForEachAction::kEachChild);
    each->GetParentObject()->SetValue(parent->GetIdentifier());
    each->SetIndexVariable(mGame.Global("Index", 0.0));
    Handle<KS::CountChildrenAction> count = LogicActionScene::Append<KS::CountChildrenAction>(each->GetSequence());
    // The count's target is whatever object is current when the body runs, so Pips tells which
    // card the run was given.
    count->GetTarget()->SetValue(KS::GameObjectReference::kCurrentObject);
    count->SetResult(mGame.Global("Pips", 0.0));
    mGame.AppendSet(each->GetSequence(), "Trace", "Trace * 10 + Pips");
    LogicActionScene::Append<KS::WaitAction>(each->GetSequence())->SetSeconds(ValueReference(0.25));
    EXPECT_STREQ(each->GetSummary()->CString(), "Repeat for each child in Deck");

    mGame.Start(script);
    EXPECT_EQ(mGame.ValueOf("Trace"), 0.0);  // the first card has no pips
    // The first run is still waiting when the second card leaves, and the deck becomes the cards
    // with 0, 2 and 3 pips. Position 2 now holds the card with 2 pips and position 3 the one with
    // 3, so the trace goes 0, 2, 23 and the index ends at 3.
    children[1]->SetParent(Handle<GameObject>(), 0);
    // Runs 2 and 3 start in frames 1 and 3, and run 3 ends in frame 4 after the action's poll. It
    // takes a fifth frame for the action to notice and complete.
    mGame.RunFrames(4);
    EXPECT_FALSE(script->IsIdle()) << "the last run ended in the frame the action was polled";
    mGame.RunFrame();
    EXPECT_EQ(mGame.ValueOf("Trace"), 23.0) << "the second card left: the third and fourth follow";
    EXPECT_EQ(mGame.ValueOf("Index"), 3.0);
    EXPECT_TRUE(script->IsIdle());
}

TEST_F(LoopActionsTest, RepeatForEachRoundTripsItsSettings)
{
    const ListReference list = MakeList(2);
    Handle<RepeatForEachAction> each = LogicActionScene::Append<RepeatForEachAction>(mGame.NewSequence());
    each->SetMode(RepeatForEachAction::kEachChild);
    each->SetList(list);
    each->GetParentObject()->SetValue(KS::GameObjectReference::kThisObject);
    each->SetIndexVariable(mGame.Global("Index", 0.0));
    mGame.AppendSet(each->GetSequence(), "Visits", "Visits + 1");
    Handle<RepeatForEachAction> copy = mGame.RoundTrip(each);
    EXPECT_EQ(copy->GetMode(), RepeatForEachAction::kEachChild);
    EXPECT_EQ(copy->GetParentObject()->GetValue(), uint64_t(KS::GameObjectReference::kThisObject));
    EXPECT_EQ(copy->GetSequence()->GetActionCount(), 1);
    // The list was stored while the action was in child mode, which does not visit it. Switching
    // the copy to rows and running it shows that the unused setting survived too: two rows give
    // two visits and a last index of 2.
    copy->SetMode(RepeatForEachAction::kEachRow);
    Handle<ActionSequence> run = mGame.NewSequence();
    run->InsertAction(copy, 0);
    mGame.Start(run);
    EXPECT_EQ(mGame.ValueOf("Visits"), 2.0) << "the copy names the same list and index variable";
    EXPECT_EQ(mGame.ValueOf("Index"), 2.0);
}

} // namespace
