/*
 * Runs the actions that compute variables, rearrange lists of numbers or object positions, and
 * change the speed of clocks, each inside a small game scene. A test binds an action to globals or
 * objects, starts its sequence and reads the outcome by variable name, world position or clock
 * time. Sequences are started again on purpose, since compiled expressions and linked values must
 * follow whatever changed between two runs. The clock checks rely on a scene frame lasting a
 * quarter of a second at scale 1. Archive checks write an action and read it into another, or
 * build an entry by hand to stand for older or incomplete data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "actions/ActionFields.h"
#include "actions/LogicActionScene.h"
#include "actions/ManipulateVariablesAction.h"
#include "actions/SetClockAction.h"
#include "actions/SetVariableAction.h"
#include "core/FieldInstance.h"
#include "core/TimeManager.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"

namespace {

using KS::ActionSequence;
using KS::GameObject;
using KS::Handle;
using KS::ManipulateVariablesAction;
using KS::SetVariableAction;
using KS::ValueReference;
using KS::Vector2;

class VariableActionsTest : public ::testing::Test {
protected:
    // A sequence of one "Out = expression" for the owner, started now.
    void SetOut(const char* expression, const Handle<GameObject>& owner)
    {
        // The sequence and its action are made on the first call and kept, so a later call reuses
        // an action that may already hold a compiled expression. The tests about compiling again
        // depend on that.
        if (!mScript.Valid()) {
            mScript = mGame.NewSequence();
            mSet = mGame.AppendSet(mScript, "Out", expression);
        }
        mSet->SetExpression(expression);
        mGame.Start(mScript, owner);
    }

    LogicActionScene mGame{KS::AppRoot::kModePlayer, true};
    Handle<ActionSequence> mScript;
    Handle<SetVariableAction> mSet;
};

// The owner's variables come before the globals, names compare without case;
// a variable the compiled expression points at may go without it reading freed storage.
TEST_F(VariableActionsTest, SetVariableReadsTheOwnersVariablesFirstAndSurvivesTheirRemoval)
{
    Handle<GameObject> hero = mGame.AddObject("Hero");
    const uint64_t own = hero->GetVariables()->Create("Score", 7.0);
    mGame.Global("score", 100.0);
    // The hero's 7 hides the global 100 despite the different case of the names: 7 * 2 + 1 = 15.
    // Once the hero's variable is gone, the global gives 100 * 2 + 1 = 201.
    SetOut("Score * 2 + 1", hero);
    EXPECT_EQ(mGame.ValueOf("Out"), 15.0);
    EXPECT_TRUE(mSet->IsCompiled());

    hero->GetVariables()->Remove(own);
    // Started directly and not through SetOut, because setting the expression again could itself
    // cause a new compile and hide whether the removal was noticed.
    mGame.Start(mScript, hero);
    EXPECT_EQ(mGame.ValueOf("Out"), 201.0) << "compiled again: the global is seen now";
    EXPECT_TRUE(mGame.TakeLog().size() >= 2u);
}

// One action run for two objects, or summarised outside any run, reads the
// variables of the object it runs for.
TEST_F(VariableActionsTest, SetVariableReadsTheVariablesOfTheObjectItRunsFor)
{
    Handle<GameObject> knight = mGame.AddObject("Knight");
    Handle<GameObject> archer = mGame.AddObject("Archer");
    knight->GetVariables()->Create("Speed", 2.0);
    archer->GetVariables()->Create("Speed", 5.0);
    mGame.Global("speed", 100.0);
    SetOut("Speed", knight);
    EXPECT_EQ(mGame.ValueOf("Out"), 2.0);
    mGame.Start(mScript, archer);
    EXPECT_EQ(mGame.ValueOf("Out"), 5.0);
    EXPECT_STREQ(mSet->GetSummary()->CString(), "'Out' = Speed (100)") << "outside a run only the globals are seen";
    // The summary has just evaluated the expression against the globals. This run shows that it
    // did not leave the action tied to the global 100.
    mGame.Start(mScript, archer);
    EXPECT_EQ(mGame.ValueOf("Out"), 5.0);
}

TEST_F(VariableActionsTest, SetVariableOfABrokenExpressionTellsTheDesignerAndStoresZero)
{
    Handle<GameObject> hero = mGame.AddObject("Hero");
    struct Case {
        const char* expression;
        const char* detail;
    };
    // The messages quote the expression in the form the parser works on: names in lower case and
    // spaces removed, so "(1 + 2" comes back as "(1+2".
    const Case cases[] = {
        {"", "the expression is empty."},
        {"Unknown + 1", "'unknown' is not a variable or function that is visible here."},
        {"(1 + 2", "\"(1+2\" is incomplete or has unbalanced parentheses."},
    };
    for (const Case& c : cases) {
        mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Out"), 5.0);
        // Empties the log so that the search below sees what this case reported and nothing older.
        mGame.TakeLog();
        SetOut(c.expression, hero);
        EXPECT_EQ(mGame.ValueOf("Out"), 0.0) << c.expression;
        EXPECT_FALSE(mSet->IsCompiled());
        const std::string wanted =
            std::string("** Math expression error in the Set Variable action on object 'Hero': ") + c.detail;
        const std::vector<std::string> log = mGame.TakeLog();
        // A substring match on any line, since the log may hold other lines and a line may carry
        // text around the message.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const std::string& line) { return line.find(wanted) != std::string::npos; }))
            << wanted;
    }
}

// "deltaTime" is bound to one clock: an owner moved to another clock compiles again.
TEST_F(VariableActionsTest, SetVariableCompilesAgainWhenTheOwnersClockChanges)
{
    KS::TimeManager& time = *mGame.Root().Get<KS::TimeManager>();
    const uint64_t slow = 0x5100;
    const uint64_t fast = 0xFA57;
    time.SetTimeScale(slow, 1.0f);
    time.SetTimeScale(fast, 2.0f);
    Handle<GameObject> hero = mGame.AddObject("Hero");
    hero->SetClockIdentifier(slow);
    // The clocks need a frame behind them, as deltaTime is the length of the last one. One frame
    // gives the slow clock 0.25 and the fast clock 0.25 * 2 = 0.5.
    mGame.RunFrame();
    SetOut("deltaTime", hero);
    EXPECT_DOUBLE_EQ(mGame.ValueOf("Out"), 0.25);
    hero->SetClockIdentifier(fast);
    // No frame runs between the two starts, so the change from 0.25 to 0.5 comes from the owner's
    // new clock alone.
    mGame.Start(mScript, hero);
    EXPECT_DOUBLE_EQ(mGame.ValueOf("Out"), 0.5);
}

// Clocks the time manager drops and makes again (as a project's clock sync
// does) are new storage: the expression follows them.
TEST_F(VariableActionsTest, SetVariableFollowsClocksThatAreMadeAgain)
{
    KS::TimeManager& time = *mGame.Root().Get<KS::TimeManager>();
    const uint64_t clock = 0xC10C;
    time.SetTimeScale(clock, 1.0f);
    Handle<GameObject> hero = mGame.AddObject("Hero");
    hero->SetClockIdentifier(clock);
    // Two frames of 0.25 at scale 1 bring the clock to 0.5.
    mGame.RunFrames(2);
    SetOut("time", hero);
    EXPECT_DOUBLE_EQ(mGame.ValueOf("Out"), 0.5);
    time.ClearClocks();
    // The clock returns under the same identifier but starts from zero: one frame at scale 4 gives
    // 0.25 * 4 = 1. A clock that had carried on from 0.5 would show 1.5.
    time.SetTimeScale(clock, 4.0f);
    mGame.RunFrame();
    mGame.Start(mScript, hero);
    EXPECT_DOUBLE_EQ(mGame.ValueOf("Out"), 1.0);
}

TEST_F(VariableActionsTest, SetVariableSummaryAndArchive)
{
    Handle<SetVariableAction> set = LogicActionScene::Append<SetVariableAction>(mGame.NewSequence());
    // The new action has no target variable yet, and the summary says so instead of naming one.
    EXPECT_STREQ(set->GetSummary()->CString(), "Attempt to set empty or invalid variable!");
    mGame.Global("Gold", 4.0);
    set->SetTarget(mGame.Global("Out", 0.0));
    set->SetExpression("Gold * 3");
    // The player-mode scene shows the current result behind the expression, 4 * 3 = 12, without
    // the sequence having been started.
    EXPECT_STREQ(set->GetSummary()->CString(), "'Out' = Gold * 3 (12)");

    Handle<SetVariableAction> copy = mGame.RoundTrip(set);
    EXPECT_STREQ(copy->GetExpression()->CString(), "Gold * 3");
    EXPECT_EQ(copy->GetTarget().GetVariableIdentifier(), set->GetTarget().GetVariableIdentifier());

    // An empty expression writes no child of its own. The entry then holds just the target
    // reference, so its length equals the stored size of one reference.
    set->SetExpression("");
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = set->Serialize(archive, -1, false);
    EXPECT_EQ(archive->GetLength(entry), KS::ValueReference::Info::kStoredSize);
    EXPECT_EQ(archive->FindChildIDByType(SetVariableAction::kExpressionTag, entry), -1);

    // A scene in editor mode shows the expression without a result in parentheses.
    LogicActionScene editor(KS::AppRoot::kModeEditor);
    Handle<SetVariableAction> edited = LogicActionScene::Append<SetVariableAction>(editor.NewSequence());
    edited->SetTarget(editor.Global("Out", 0.0));
    edited->SetExpression("1 + 1");
    EXPECT_STREQ(edited->GetSummary()->CString(), "'Out' = 1 + 1");
}

// ---------------------------------------------------------------------------
// Manipulate values

class ManipulateValuesTest : public ::testing::Test {
protected:
    // Globals named name0, name1, ... holding the values, bound in order.
    Handle<ManipulateVariablesAction> OnVariables(int32_t method, const std::vector<double>& values)
    {
        // Actions are appended to the fixture's one sequence, so a second call in the same test
        // adds to it and both actions run at the next start.
        Handle<ManipulateVariablesAction> action = LogicActionScene::Append<ManipulateVariablesAction>(mScript);
        action->SetMethod(method);
        for (size_t i = 0; i < values.size(); ++i) {
            action->GetVariables().push_back(mGame.Global(("V" + std::to_string(i)).c_str(), values[i]));
        }
        return action;
    }
    // Reads the globals by name and not through the action's slots, so unbound slots in the action
    // do not shift the results.
    std::vector<double> Values(size_t count) const
    {
        std::vector<double> values;
        for (size_t i = 0; i < count; ++i) {
            values.push_back(mGame.ValueOf(("V" + std::to_string(i)).c_str()));
        }
        return values;
    }
    Handle<ManipulateVariablesAction> OnObjects(int32_t method, int32_t axis, const std::vector<Vector2>& places)
    {
        Handle<ManipulateVariablesAction> action = LogicActionScene::Append<ManipulateVariablesAction>(mScript);
        action->SetOperation(ManipulateVariablesAction::kObjectPositions);
        action->SetMethod(method);
        action->SetAxis(axis);
        for (const Vector2& place : places) {
            // The objects share one name; the action refers to them by identifier, and mObjects
            // keeps them in the order in which they were added.
            Handle<GameObject> object = mGame.AddObject("Card");
            object->SetLocalPosition(place);
            mObjects.push_back(object);
            action->AddObject(object->GetIdentifier());
        }
        return action;
    }
    // Converts the object's origin, so the transform of a parent counts too.
    Vector2 WorldOf(size_t i) const { return mObjects[i]->LocalToWorldSpace(Vector2::ZERO); }

    LogicActionScene mGame;
    // Initialised from mGame, so it has to stay declared after it.
    Handle<ActionSequence> mScript = mGame.NewSequence();
    std::vector<Handle<GameObject>> mObjects;
};

TEST_F(ManipulateValuesTest, FillSortAndRandomizeVariablesSkipUnboundSlots)
{
    Handle<ManipulateVariablesAction> fill = OnVariables(ManipulateVariablesAction::kFill, {1, 1, 1, 1});
    // The empty slot is second in the list. If it used up a step, V1 would get 20; the expected 15
    // shows that the steps count bound slots. The summary does count it, hence five variables.
    fill->GetVariables().insert(fill->GetVariables().begin() + 1, ValueReference(0.0));  // an unbound slot
    fill->SetFill(ValueReference(10.0), ValueReference(5.0));
    EXPECT_STREQ(fill->GetSummary()->CString(), "Fill 5 Variables");
    mGame.Start(mScript);
    EXPECT_EQ(Values(4), (std::vector<double>{10, 15, 20, 25}));

    fill->SetMethod(ManipulateVariablesAction::kSort);
    for (size_t i = 0; i < 4; ++i) {
        // Stores 4, 3, 2, 1, the reverse of the expected order. The unbound slot holds 0 and would
        // come first if it took part in the sort.
        mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier(("V" + std::to_string(i)).c_str()), 4.0 - double(i));
    }
    mGame.Start(mScript);
    EXPECT_EQ(Values(4), (std::vector<double>{1, 2, 3, 4}));

    // A minimum above the maximum still gives values between the two.
    fill->SetMethod(ManipulateVariablesAction::kRandomize);
    fill->SetRandomRange(ValueReference(5.0), ValueReference(2.0));
    // 200 runs of four values give 800 draws to test the reversed range. ASSERT stops at the first
    // value outside it instead of reporting hundreds.
    for (int run = 0; run < 200; ++run) {
        mGame.Start(mScript);
        for (double value : Values(4)) {
            ASSERT_GE(value, 2.0);
            ASSERT_LE(value, 5.0);
        }
    }
}

// Every order of three values turns up about equally often.
TEST_F(ManipulateValuesTest, ShuffleGivesEveryOrderEquallyOften)
{
    OnVariables(ManipulateVariablesAction::kShuffle, {1, 2, 3});
    // A fixed seed makes the counts repeat from run to run on the same C library.
    std::srand(2024);
    std::map<std::vector<double>, int> seen;
    constexpr int kRuns = 6000;
    for (int run = 0; run < kRuns; ++run) {
        // Back to 1, 2, 3 before each shuffle. Shuffling the previous result instead would mix the
        // orders further and even out a bias that a single shuffle has.
        for (size_t i = 0; i < 3; ++i) {
            mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier(("V" + std::to_string(i)).c_str()), double(i + 1));
        }
        mGame.Start(mScript);
        ++seen[Values(3)];
    }
    // An order that never came up has no entry in the map, so the loop below could not notice it.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        // Each order is expected 1000 times, with a standard deviation of about 29, so 100 leaves
        // room for chance. It still catches the common mistake of swapping every element with any
        // of the three: that gives chances of 4/27 and 5/27, or about 889 and 1111.
        EXPECT_NEAR(count, kRuns / 6, 100) << order[0] << order[1] << order[2];
    }
}

TEST_F(ManipulateValuesTest, FillPlacesObjectsAtWorldPositionsAlsoInsideAScaledParent)
{
    Handle<ManipulateVariablesAction> fill = OnObjects(ManipulateVariablesAction::kFill, ManipulateVariablesAction::kAxisX,
                                                       {{1, 2}, {3, 4}, {5, 6}});
    Handle<GameObject> parent = mGame.AddObject("Table");
    parent->SetLocalPosition({40.0f, -20.0f});
    parent->SetLocalScale({2.0f, 2.0f});
    // The third object becomes a child after its local position was set, so its world place
    // depends on the parent's offset and scale. To stand at world (200, 100) it needs the local
    // position ((200 - 40) / 2, (100 + 20) / 2) = (80, 60).
    mObjects[2]->SetParent(parent, 0);
    fill->SetFill(ValueReference(100.0), ValueReference(50.0));
    EXPECT_STREQ(fill->GetSummary()->CString(), "Fill 3 X Position");
    mGame.Start(mScript);
    // Along X the objects step by 50 from 100. Their y does not stay at 2, 4 and 6 but takes the
    // start value 100 for all three.
    const Vector2 wanted[] = {{100, 100}, {150, 100}, {200, 100}};
    for (size_t i = 0; i < 3; ++i) {
        // The positions pass through float conversions between world and parent space, hence the
        // tolerance.
        EXPECT_NEAR(WorldOf(i).x, wanted[i].x, 1e-3) << i;
        EXPECT_NEAR(WorldOf(i).y, wanted[i].y, 1e-3) << i;
    }
}

TEST_F(ManipulateValuesTest, SortObjectPositionsByDistanceAndRandomizeKeepsTheOtherAxis)
{
    // The distances from the origin are 50, 5 and 10. Sorting moves the objects and not the list:
    // the first object gets the nearest place, (-3, 4), and the last one the farthest.
    OnObjects(ManipulateVariablesAction::kSort, ManipulateVariablesAction::kAxisBoth, {{30, 40}, {-3, 4}, {0, -10}});
    mGame.Start(mScript);
    EXPECT_EQ(WorldOf(0), (Vector2{-3, 4}));
    EXPECT_EQ(WorldOf(1), (Vector2{0, -10}));
    EXPECT_EQ(WorldOf(2), (Vector2{30, 40}));

    // Axis Y draws x and y for each object as Both does, keeping x: the same
    // seed gives both the same y values.
    std::vector<Vector2> placed[2];
    const int32_t axes[] = {ManipulateVariablesAction::kAxisY, ManipulateVariablesAction::kAxisBoth};
    for (int run = 0; run < 2; ++run) {
        // A new sequence leaves out the earlier actions, which would otherwise run too, and the
        // cleared list makes WorldOf count from the new objects.
        mScript = mGame.NewSequence();
        mObjects.clear();
        Handle<ManipulateVariablesAction> scatter =
            OnObjects(ManipulateVariablesAction::kRandomize, axes[run], {{7, 0}, {8, 0}});
        scatter->SetRandomRange(ValueReference(-1.0), ValueReference(1.0));
        // Seeded right before the start, so that both runs begin at the same point of the random
        // sequence.
        std::srand(99);
        mGame.Start(mScript);
        placed[run] = {WorldOf(0), WorldOf(1)};
    }
    EXPECT_EQ(placed[0][0].x, 7.0f);
    EXPECT_EQ(placed[0][1].x, 8.0f);
    EXPECT_NE(placed[0][0].y, 0.0f);
    EXPECT_NE(placed[1][0].x, 7.0f);
    // Equal y values for both axes mean that the Y run also draws an x and drops it. Skipping that
    // draw would shift the numbers that follow.
    EXPECT_EQ(placed[0][0].y, placed[1][0].y);
    EXPECT_EQ(placed[0][1].y, placed[1][1].y);
}

TEST_F(ManipulateValuesTest, ArchiveKeepsEveryElementAndReadsTheOlderTenSlotForm)
{
    Handle<ManipulateVariablesAction> action = OnVariables(ManipulateVariablesAction::kSort, {3, 1, 2});
    action->GetVariables().push_back(ValueReference(0.0));
    // An object slot that is set to nothing is kept as an element in the current format, as is the
    // constant among the variables. The older form below drops both kinds.
    action->AddObject(0);
    action->AddObject(KS::GameObjectReference::kThisObject);
    action->SetAxis(ManipulateVariablesAction::kAxisY);
    Handle<ManipulateVariablesAction> copy = mGame.RoundTrip(action);
    ASSERT_EQ(copy->GetVariables().size(), 4u);
    EXPECT_EQ(copy->GetVariables()[1].GetVariableIdentifier(), action->GetVariables()[1].GetVariableIdentifier());
    EXPECT_TRUE(copy->GetVariables()[3].IsConstant());
    ASSERT_EQ(copy->GetObjects().size(), 2u);
    EXPECT_EQ(copy->GetObjects()[1]->GetValue(), uint64_t(KS::GameObjectReference::kThisObject));

    // Older files: ten fixed slots, of which only the bound variables and set objects count.
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    const int32_t entry = old->AddMarker('ATMV', -1);
    char tag[] = "VAR0";
    char objectTag[] = "OBJ0";
    for (int i = 0; i < 10; ++i) {
        // The digit replaces the last character of both tags, giving VAR0 to VAR9 and OBJ0 to
        // OBJ9; one digit is enough for ten slots.
        tag[3] = objectTag[3] = char('0' + i);
        // Slots 0, 3, 6 and 9 are linked to the same variable. All four must load, so repeated
        // variables are not merged.
        const ValueReference slot = i % 3 == 0 ? action->GetVariables()[0] : ValueReference(1.0);
        const KS::ValueReference::Info info = slot.SerializeToInfo();
        old->Add(int32_t(KS::StringToFieldID(tag)), entry, &info, sizeof(info), true);
        const uint64_t object = i == 4 ? 0xABCDEF : 0;
        old->Add(int32_t(KS::StringToFieldID(objectTag)), entry, &object, sizeof(object), true);
    }
    Handle<ManipulateVariablesAction> older = mGame.ReadBack<ManipulateVariablesAction>(old, entry);
    EXPECT_EQ(older->GetVariables().size(), 4u);  // slots 0, 3, 6 and 9
    ASSERT_EQ(older->GetObjects().size(), 1u);
    EXPECT_EQ(older->GetObjects()[0]->GetValue(), 0xABCDEFu);
}

TEST_F(ManipulateValuesTest, CellsHoldAtMost256ElementsAndEditsResizeTheCollection)
{
    Handle<ManipulateVariablesAction> action = OnVariables(ManipulateVariablesAction::kFill, {0, 0});
    while (action->GetVariables().size() < 300) {
        action->GetVariables().push_back(action->GetVariables()[0]);
    }
    KS::FieldInstance* cells = action->GetInfo(true);
    // The action holds 300 variables, but the cells show no more than the limit.
    EXPECT_EQ(cells[7].elementCount, ManipulateVariablesAction::kMaxShownElements);
    EXPECT_EQ(cells[7].value.elements[0].numericMode, KS::kVariableOnlyMode);
    // The counts in the cells decide the new sizes: the variables shrink from 300 to 2, including
    // those beyond the shown limit, and the empty object list grows to one.
    cells[7].elementCount = 2;
    cells[8].elementCount = 1;
    // The cell holds this special identifier with its bits inverted; UpdateInfo turns it back, as
    // the last check shows.
    cells[8].value.elements[0].value.objectID = ~int64_t(KS::GameObjectReference::kThisObject);
    action->UpdateInfo(cells);
    // The cells are released after UpdateInfo has read them, using the description that gives
    // their layout.
    KS::DestroyFields(cells, action->Describe());
    EXPECT_EQ(action->GetVariables().size(), 2u);
    ASSERT_EQ(action->GetObjects().size(), 1u);
    EXPECT_EQ(action->GetObjects()[0]->GetValue(), uint64_t(KS::GameObjectReference::kThisObject));
}

// ---------------------------------------------------------------------------
// Set clock

class SetClockTest : public ::testing::Test {
protected:
    LogicActionScene mGame;
    // A reference into mGame, which therefore has to be declared first.
    KS::TimeManager& mTime = *mGame.Root().Get<KS::TimeManager>();
};

TEST_F(SetClockTest, AScaleOfZeroFreezesTheClockAndTheDefaultClockIsLeftAlone)
{
    const int32_t index = mGame.GetProject().AddClock("Enemies", 1.0f);
    const uint64_t clock = mGame.GetProject().mClocks[size_t(index)].id;
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<KS::SetClockAction> set = LogicActionScene::Append<KS::SetClockAction>(script);
    set->SetClock(clock);
    // Linked to a variable, so the scale is 0 at the first start and 3 at the second without
    // touching the action.
    const ValueReference speed = mGame.Global("Speed", 0.0);
    set->SetTimeScale(speed);
    mGame.RunFrame();
    mGame.Start(script);
    mGame.Globals().UpdateValue(speed.GetVariableIdentifier(), 3.0);  // read when it ran, not later
    mGame.RunFrames(3);
    // The clock got 0.25 from the frame before the start and nothing from the three after it. Had
    // the new speed of 3 been picked up at once, it would have moved on.
    EXPECT_DOUBLE_EQ(mTime.GetClock(clock).time, 0.25);
    mGame.Start(script);
    mGame.RunFrame();
    // The second start reads 3, so one frame adds 0.25 * 3 = 0.75 to the 0.25.
    EXPECT_DOUBLE_EQ(mTime.GetClock(clock).time, 1.0);
    EXPECT_EQ(mGame.GetProject().mClocks[size_t(index)].timeScale, 1.0f) << "the project's record stays";

    // Identifier 0 means the default clock. The linked speed is still 3, yet that clock's scale
    // stays 1.
    set->SetClock(0);
    mGame.Start(script);
    EXPECT_EQ(mTime.GetClock(0).scale, 1.0f);
    EXPECT_STREQ(set->GetSummary()->CString(), "Set NONE clock's time scale to 3");
}

TEST_F(SetClockTest, ClockOptionsSummaryAndArchive)
{
    KS::Project& project = mGame.GetProject();
    project.AddClock("Enemies", 1.0f);
    const int32_t index = project.AddClock("Weather", 1.0f);
    Handle<KS::SetClockAction> set = LogicActionScene::Append<KS::SetClockAction>(mGame.NewSequence());
    set->SetClock(project.mClocks[size_t(index)].id);
    set->SetTimeScale(ValueReference(0.5));
    const KS::StructDescription* description = set->Describe();
    ASSERT_EQ(description->fields[0].optionCount, int32_t(project.mClocks.size()));
    EXPECT_STREQ(description->fields[0].options[size_t(index)], "Weather");
    // The cell holds the clock's position in the list of options, while the action itself keeps
    // the clock's identifier.
    EXPECT_EQ(set->GetInfo(false)[0].value.intValue, index);
    EXPECT_STREQ(set->GetSummary()->CString(), "Set Weather clock's time scale to 0.5");
    // The action still holds the removed clock's identifier. The summary then names the first
    // clock, whereas an identifier of 0 is shown as NONE.
    project.RemoveClock(index);
    EXPECT_STREQ(set->GetSummary()->CString(), "Set Default clock's time scale to 0.5") << "the first clock's name";

    Handle<KS::SetClockAction> copy = mGame.RoundTrip(set);
    // The identifier survives the round trip although the project no longer has such a clock.
    EXPECT_EQ(copy->GetClock(), set->GetClock());
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    // A bare marker has no clock and no scale to read, so both come back as 0.
    const int32_t entry = old->AddMarker('CLOK', -1);
    Handle<KS::SetClockAction> bare = mGame.ReadBack<KS::SetClockAction>(old, entry);
    EXPECT_EQ(bare->GetClock(), 0u);
    EXPECT_STREQ(bare->GetSummary()->CString(), "Set NONE clock's time scale to 0") << "a missing scale reads 0";
}

} // namespace
