/*
 * Runs scripts that branch or wait on variables and checks which branch ran, and when, by reading
 * the variables that the branches set. Assignments finish within Start, while waiting actions are
 * looked at again in each frame, which advances the clock by a quarter second. An action that
 * picks a branch stays unfinished until that branch is done, and only then does the script go on
 * to its next action. The comparison rule is tested by itself first, since the check and wait
 * actions hold a comparison of that kind. Other tests store actions in an archive and read them
 * back, or edit their cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "actions/ActionFields.h"
#include "actions/CaseStatementAction.h"
#include "actions/CheckVariableAction.h"
#include "actions/LogicActionScene.h"
#include "actions/VariableComparison.h"
#include "actions/WaitAction.h"
#include "actions/WaitForVariableAction.h"
#include "core/FieldInstance.h"

namespace {

using KS::ActionSequence;
using KS::CaseStatementAction;
using KS::CheckVariableAction;
using KS::Handle;
using KS::ValueReference;
using KS::VariableComparison;
using KS::WaitForVariableAction;

// The comparison rule in single precision with the designer tolerance.
TEST(VariableComparisonTest, ComparesInSinglePrecisionWithTheTolerance)
{
    struct Case {
        int32_t method;
        double variable;
        double value;
        bool holds;
    };
    // The pairs near 2 fix the tolerance between about 5.0e-6, which still counts as equal, and
    // 1.0014e-5, which does not. The tolerance also widens the two "or equal" methods and narrows
    // "not equal", so 2 and 2.000001 are not different. NaN equals nothing, itself included. The
    // numbers 6 and -1 lie outside the six methods and give false even for equal operands.
    const Case cases[] = {
        {VariableComparison::kEqual, 0.1, 0.1000001, true},
        {VariableComparison::kEqual, 0.1, 0.10002, false},
        {VariableComparison::kEqual, 16777217.0, 16777216.0, true},  // both become 16777216 as floats
        {VariableComparison::kEqual, NAN, NAN, false},
        {VariableComparison::kNotEqual, NAN, 1.0, true},
        {VariableComparison::kNotEqual, 2.0, 2.000001, false},
        {VariableComparison::kGreaterThan, 2.5, 2.0, true},
        {VariableComparison::kGreaterThan, 2.0, 2.0, false},
        {VariableComparison::kLessThan, 1.0, 2.0, true},
        {VariableComparison::kGreaterOrEqual, 1.999995, 2.0, true},  // inside the tolerance
        {VariableComparison::kGreaterOrEqual, 1.99999, 2.0, false},  // 1.0014e-5 apart as floats
        {VariableComparison::kGreaterOrEqual, 1.9999, 2.0, false},
        {VariableComparison::kLessOrEqual, 2.000005, 2.0, true},
        {VariableComparison::kLessOrEqual, 2.5, 2.0, false},
        {6, 1.0, 1.0, false},
        {-1, 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariableComparison::Holds(c.method, c.variable, c.value), c.holds)
            << c.method << ": " << c.variable << " vs " << c.value;
    }
}

// The test framework builds a new fixture for each test, so a test starts with its own scene and
// cannot see variables set by another.
class BranchActionsTest : public ::testing::Test {
protected:
    LogicActionScene mGame;
};

// Check variable runs the matching branch in the caller's invocation; the
// action after it waits until the branch has finished.
TEST_F(BranchActionsTest, CheckVariableRunsOneBranchAndWaitsForIt)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<CheckVariableAction> check = LogicActionScene::Append<CheckVariableAction>(script);
    // 12 > 10, so the first run takes the match branch.
    check->GetComparison().variable = mGame.Global("Score", 12.0);
    check->GetComparison().method = VariableComparison::kGreaterThan;
    check->GetComparison().value = ValueReference(10.0);
    mGame.AppendSet(check->GetMatch(), "Branch", "1");
    // The wait stands after the assignment, so Branch tells at once which side was taken while the
    // check itself is still unfinished.
    LogicActionScene::Append<KS::WaitAction>(check->GetMatch())->SetSeconds(ValueReference(0.5));
    mGame.AppendSet(check->GetNoMatch(), "Branch", "2");
    // The expression is worked out when this action runs, so 10 or 20 shows both which branch ran
    // and that it ran before this action.
    mGame.AppendSet(script, "After", "Branch * 10");

    mGame.Start(script);
    EXPECT_EQ(mGame.ValueOf("Branch"), 1.0);
    EXPECT_EQ(mGame.ValueOf("After"), 0.0) << "the branch still waits";
    // The clock is at 0.25 s, half of the branch's wait.
    mGame.RunFrame();
    EXPECT_EQ(mGame.ValueOf("After"), 0.0);
    mGame.RunFrame();  // the clock reaches 0.5 s: the branch ends, and the check with it
    EXPECT_EQ(mGame.ValueOf("After"), 10.0);
    EXPECT_TRUE(script->IsIdle());

    // The same action, run again after the score fell, takes the other branch at once.
    mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Score"), 3.0);
    // 3 is not greater than 10, and this branch has no wait. The whole script therefore finishes
    // inside Start, without a frame, and After becomes 2 * 10 = 20.
    mGame.Start(script);
    EXPECT_EQ(mGame.ValueOf("After"), 20.0);
    EXPECT_TRUE(script->IsIdle());
}

TEST_F(BranchActionsTest, CheckVariableRecordRoundTripsAndOlderShortRecordsReadWhatTheyHold)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<CheckVariableAction> check = LogicActionScene::Append<CheckVariableAction>(script);
    check->GetComparison().variable = mGame.Global("Lives", 3.0);
    check->GetComparison().method = VariableComparison::kLessOrEqual;
    check->GetComparison().value = ValueReference(4.5);
    mGame.AppendSet(check->GetMatch(), "Lives", "Lives - 1");
    mGame.AppendSet(check->GetNoMatch(), "Lives", "99");

    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = check->Serialize(archive, -1, false);
    // Ends the test on a wrong length, since the shortened records below are cut from these bytes,
    // up to 40 of them.
    ASSERT_EQ(archive->GetLength(entry), CheckVariableAction::kRecordSize);
    Handle<CheckVariableAction> copy = mGame.ReadBack<CheckVariableAction>(archive, entry);
    EXPECT_EQ(copy->GetComparison().method, VariableComparison::kLessOrEqual);
    EXPECT_EQ(copy->GetComparison().value.Get(mGame.Pool()), 4.5);
    EXPECT_EQ(copy->GetMatch()->GetActionCount(), 1);
    EXPECT_EQ(copy->GetNoMatch()->GetActionCount(), 1);
    // The copy runs in a sequence of its own. 3 <= 4.5 holds, so its match branch sets Lives to 3
    // - 1 = 2; the other branch would have left 99.
    Handle<ActionSequence> again = mGame.NewSequence();
    again->InsertAction(copy, 0);
    mGame.Start(again);
    EXPECT_EQ(mGame.ValueOf("Lives"), 2.0) << "the copy reads the same variable and runs its match branch";

    // Records cut short: the parts inside them are read, the rest is unset.
    const auto* full = static_cast<const uint8_t*>(archive->Get(entry));
    // The method and value expected when only the first length bytes of the record are there.
    struct Cut {
        size_t length;
        int32_t method;
        double value;
    };
    // The variable lies in the first 16 bytes, the method in the next four, and the value is
    // complete by byte 40. So 40 bytes give all three, 20 lose the value, which reads 0, and 16
    // lose the method too, which falls back to kEqual.
    for (const Cut& cut : {Cut{40, VariableComparison::kLessOrEqual, 4.5}, Cut{20, VariableComparison::kLessOrEqual, 0.0},
                           Cut{16, VariableComparison::kEqual, 0.0}}) {
        Handle<KS::Archive> old = mGame.Make<KS::Archive>();
        // The bytes come straight out of the first archive, which has to stay alive during the
        // loop. Only the record is taken over, without any entries for the branches.
        const int32_t oldEntry = old->Add('ATCV', -1, full, cut.length, true);
        Handle<CheckVariableAction> read = mGame.ReadBack<CheckVariableAction>(old, oldEntry);
        EXPECT_EQ(read->GetComparison().method, cut.method) << cut.length;
        EXPECT_EQ(read->GetComparison().value.Get(mGame.Pool()), cut.value) << cut.length;
        // Even the shortest cut keeps the link to the variable.
        EXPECT_EQ(read->GetComparison().variable.GetVariableIdentifier(),
                  check->GetComparison().variable.GetVariableIdentifier())
            << cut.length;
        // With no branch entries in the new archive the match branch exists but is empty.
        EXPECT_EQ(read->GetMatch()->GetActionCount(), 0);
    }
}

TEST_F(BranchActionsTest, CheckVariableSummaryNamesTheBoundOperands)
{
    Handle<CheckVariableAction> check = LogicActionScene::Append<CheckVariableAction>(mGame.NewSequence());
    // The summary stays empty as long as no variable is bound.
    EXPECT_STREQ(check->GetSummary()->CString(), "");
    check->GetComparison().variable = mGame.Global("Score", 0.0);
    check->GetComparison().method = VariableComparison::kGreaterOrEqual;
    check->GetComparison().value = ValueReference(7.5);
    EXPECT_STREQ(check->GetSummary()->CString(), "'Score' Is Greater Than or Equal To 7.5?");
    // A bound value appears by its name in quotes, where the plain number was printed as it is.
    check->GetComparison().value = mGame.Global("Best", 0.0);
    EXPECT_STREQ(check->GetSummary()->CString(), "'Score' Is Greater Than or Equal To 'Best'?");
    KS::FieldInstance* cells = check->GetInfo(false);
    EXPECT_EQ(cells[0].value.boolValue, 1) << "the wait cell always shows true";
    EXPECT_EQ(cells[1].numericMode, KS::kVariableOnlyMode);
    // The cell refers to the branch by the unique identifier of its sequence.
    EXPECT_EQ(cells[4].value.id, check->GetMatch().GetUniqueID());
}

// Waits end on the poll that reads the value and never on a value that is skipped over.
TEST_F(BranchActionsTest, WaitForVariableEndsOnThePollThatReadsTheValue)
{
    // The step is added to the variable once per frame, starting from 9.
    struct Case {
        double step;
        int framesUntilDone;  // -1: never within the frames run
    };
    // Steps of 0.5 give 9.5 and then 10, so the wait ends in frame 2. Steps of 0.3 go from 9.9 to
    // 10.2 and never come within the tolerance of 10. Each case has its own scene, so the callback
    // of one does not run in the other.
    for (const Case& c : {Case{0.5, 2}, Case{0.3, -1}}) {
        LogicActionScene game;
        const ValueReference level = game.Global("Level", 9.0);
        Handle<ActionSequence> script = game.NewSequence();
        Handle<WaitForVariableAction> wait = LogicActionScene::Append<WaitForVariableAction>(script);
        wait->GetComparison().variable = level;
        // The method is not set and stays at equality, which is why a value that is jumped over
        // does not end the wait.
        wait->GetComparison().value = ValueReference(10.0);
        game.AppendSet(script, "Done", "1");
        KS::VariableDatabase& globals = game.Globals();
        const uint64_t id = globals.GetIdentifier("Level");
        // The callback holds references to locals of this loop pass, so it must not be called
        // after the pass ends. The change has to come before the wait looks at the variable in the
        // same frame; otherwise the first case would end in frame 3.
        game.EveryFrame([&] { globals.UpdateValue(id, globals.Get(id) + c.step); });

        game.Start(script);
        int done = -1;
        // Stops at the first frame in which Done is set. Twenty frames bring the second case to
        // about 15, well past 10.
        for (int frame = 1; frame <= 20 && done < 0; ++frame) {
            game.RunFrame();
            if (game.ValueOf("Done") == 1.0) {
                done = frame;
            }
        }
        EXPECT_EQ(done, c.framesUntilDone) << "step " << c.step;
        // A wait that missed its value keeps the script busy.
        EXPECT_EQ(script->IsIdle(), c.framesUntilDone > 0);
    }
}

TEST_F(BranchActionsTest, WaitForVariableFollowsABoundValueAndAMethodOutOfRangeNeverEnds)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<WaitForVariableAction> wait = LogicActionScene::Append<WaitForVariableAction>(script);
    wait->GetComparison().variable = mGame.Global("Hero", 5.0);
    wait->GetComparison().method = VariableComparison::kGreaterThan;
    wait->GetComparison().value = mGame.Global("Rival", 8.0);
    // The text prints the current number of the bound value, 8, where the check action's summary
    // prints the variable's name.
    EXPECT_STREQ(wait->GetSummary()->CString(), "Wait until 'Hero' = 8");
    // 5 > 8 does not hold, so the script is still waiting after the first frame.
    mGame.Start(script);
    mGame.RunFrame();
    EXPECT_FALSE(script->IsIdle());
    // The other side of the comparison moves this time. The bound value is read again at each
    // poll, so the next frame sees 5 > 4 and ends the wait.
    mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Rival"), 4.0);
    mGame.RunFrame();
    EXPECT_TRUE(script->IsIdle());

    Handle<WaitForVariableAction> copy = mGame.RoundTrip(wait);
    EXPECT_EQ(copy->GetComparison().method, VariableComparison::kGreaterThan);
    EXPECT_EQ(copy->GetComparison().value.GetVariableIdentifier(), mGame.Globals().GetIdentifier("Rival"));
    // With Hero at 5 and Rival at 4 the stored method would hold, so only the unknown method can
    // make Complete return false here.
    copy->GetComparison().method = 9;
    EXPECT_FALSE(copy->Complete());
}

// The first case within the tolerance wins; no match runs the otherwise branch.
TEST_F(BranchActionsTest, CaseStatementRunsTheFirstMatchingCaseOrOtherwise)
{
    // The value given to Pick and the number that the chosen branch writes, -1 for otherwise.
    struct Case {
        double value;
        double branch;
    };
    // 2.000001 is within the tolerance of 2 and picks case 2, while 2.0001 is outside it and falls
    // to otherwise. 3 picks the fourth case, since the second 2 takes up the third place.
    const Case cases[] = {{1.0, 1.0}, {2.000001, 2.0}, {2.0001, -1.0}, {3.0, 4.0}, {0.0, -1.0}};
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<CaseStatementAction> choose = LogicActionScene::Append<CaseStatementAction>(script);
    choose->SetVariable(mGame.Global("Pick", 0.0));
    // The value 2 appears twice on purpose of the order check: cases 2 and 3 both match it, and a
    // result of 3 would mean that the later one won.
    const double caseValues[] = {1.0, 2.0, 2.0, 3.0};
    for (size_t i = 0; i < 4; ++i) {
        // AddCase returns the sequence of the new case, and the set appended to it writes the
        // case's position counted from 1.
        mGame.AppendSet(choose->AddCase(ValueReference(caseValues[i])), "Branch", std::to_string(i + 1).c_str());
    }
    mGame.AppendSet(choose->GetOtherwise(), "Branch", "-1");
    mGame.AppendSet(script, "After", "Branch");
    for (const Case& c : cases) {
        mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Pick"), c.value);
        // The same script is started for each value, so the action has to choose afresh on every
        // run and not keep its earlier branch.
        mGame.Start(script);
        EXPECT_EQ(mGame.ValueOf("Branch"), c.branch) << c.value;
        EXPECT_EQ(mGame.ValueOf("After"), c.branch) << "an instant branch lets the sequence go on in the same step";
        EXPECT_TRUE(script->IsIdle());
    }
    EXPECT_STREQ(choose->GetSummary()->CString(), "Case Check 'Pick' (0)");
}

TEST_F(BranchActionsTest, CaseStatementWaitsForItsBranchAndRoundTrips)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<CaseStatementAction> choose = LogicActionScene::Append<CaseStatementAction>(script);
    EXPECT_FALSE(choose->Complete()) << "not complete before its first run";
    choose->SetVariable(mGame.Global("Pick", 5.0));
    // This branch waits before it sets Branch, so Branch is still 0 right after Start and becomes
    // 5 with the first frame, at 0.25 s.
    Handle<ActionSequence> five = choose->AddCase(ValueReference(5.0));
    LogicActionScene::Append<KS::WaitAction>(five)->SetSeconds(ValueReference(0.25));
    mGame.AppendSet(five, "Branch", "5");
    mGame.AppendSet(choose->GetOtherwise(), "Branch", "-1");
    mGame.Start(script);
    EXPECT_EQ(mGame.ValueOf("Branch"), 0.0);
    EXPECT_FALSE(script->IsIdle());
    mGame.RunFrame();
    EXPECT_EQ(mGame.ValueOf("Branch"), 5.0);
    EXPECT_TRUE(script->IsIdle());

    Handle<CaseStatementAction> copy = mGame.RoundTrip(choose);
    ASSERT_EQ(copy->GetCases().size(), 1u);
    EXPECT_EQ(copy->GetCases()[0].value.Get(mGame.Pool()), 5.0);
    // The wait and the assignment both come back, so the branch is stored with its actions and not
    // just with its value.
    EXPECT_EQ(copy->GetCases()[0].sequence->GetActionCount(), 2);
    EXPECT_EQ(copy->GetOtherwise()->GetActionCount(), 1);
    EXPECT_EQ(copy->GetVariable().GetVariableIdentifier(), choose->GetVariable().GetVariableIdentifier());

    // Without 'CASE' and 'CSOW' children: no cases and the otherwise branch of Init.
    Handle<KS::Archive> bare = mGame.Make<KS::Archive>();
    const int32_t entry = bare->AddMarker('ATSW', -1);
    Handle<CaseStatementAction> empty = mGame.ReadBack<CaseStatementAction>(bare, entry);
    EXPECT_TRUE(empty->GetCases().empty());
    EXPECT_EQ(empty->GetOtherwise()->GetActionCount(), 0);
}

// Editing the cells: a case removed in the editor takes its branch with it,
// and the cells never hold more than 256 cases.
TEST_F(BranchActionsTest, CaseStatementCellsFollowRemovalsAndStopAt256)
{
    Handle<CaseStatementAction> choose = LogicActionScene::Append<CaseStatementAction>(mGame.NewSequence());
    Handle<ActionSequence> first = choose->AddCase(ValueReference(1.0));
    choose->AddCase(ValueReference(2.0));
    Handle<ActionSequence> third = choose->AddCase(ValueReference(3.0));
    // These cells are changed by the test and handed back through UpdateInfo, and the test then
    // releases them itself with DestroyFields.
    KS::FieldInstance* cells = choose->GetInfo(true);
    ASSERT_EQ(cells[2].elementCount, 3);
    // The editor removes the middle case: elements shift down.
    cells[2].value.elements[1] = cells[2].value.elements[2];
    // The two lists run in parallel: the same index in both describes one case. An edit has to
    // shift both, or a value would end up with another case's branch.
    cells[1].value.elements[1] = cells[1].value.elements[2];
    // The old last element is still in its slot after the shift, so both counts must drop to 2 to
    // leave it out.
    cells[2].elementCount = 2;
    cells[1].elementCount = 2;
    // The cells are read here, so they may be destroyed only afterwards.
    choose->UpdateInfo(cells);
    KS::DestroyFields(cells, choose->Describe());
    ASSERT_EQ(choose->GetCases().size(), 2u);
    // Compares the sequence handles and not their content: the remaining cases keep the very
    // branches they had, now at positions 0 and 1.
    EXPECT_TRUE(choose->GetCases()[0].sequence.Equal(first));
    EXPECT_TRUE(choose->GetCases()[1].sequence.Equal(third));
    EXPECT_EQ(choose->GetCases()[1].value.Get(mGame.Pool()), 3.0);

    // AddCase itself goes past 256, so the action really holds 300 cases and the limit applies to
    // what the cells show.
    while (choose->GetCases().size() < 300) {
        choose->AddCase(ValueReference(0.0));
    }
    KS::FieldInstance* many = choose->GetInfo(false);
    // Both lists stop at the same count, which keeps the values and branches paired.
    EXPECT_EQ(many[2].elementCount, CaseStatementAction::kMaxShownCases);
    EXPECT_EQ(many[1].elementCount, CaseStatementAction::kMaxShownCases);
}

} // namespace
