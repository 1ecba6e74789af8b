#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionTestSupport.h"
#include "actions/DebugBreakAction.h"
#include "data/VariableDatabase.h"

// Invocations through the action monitor: parameters and return values read
// as variables, nested sequences, the current object and debug breaks.
namespace {

using ActionTest::ActionScene;
using ActionTest::BranchAction;
using ActionTest::CountingAction;
using KS::ActionContext;
using KS::ActionSequence;
using KS::Handle;
using KS::ValueReference;
using Log = std::vector<std::string>;

// A value reference bound by name, as an action's field is.
ValueReference Bind(const char* name, int32_t pool)
{
    Handle<KS::VariableDatabase> database;
    ValueReference reference = ValueReference::FindVariable(name, Handle<KS::GameObject>(), pool, database);
    EXPECT_TRUE(database.Valid()) << name;
    return reference;
}

// A parameter set inside a sequence is read back in later frames of the same run.
TEST(ActionRunTest, ParametersSetInsideASequenceLastForItsWholeRun)
{
    ActionScene scene;
    const int32_t pool = scene.Pool();
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> first = scene.AddCounting(sequence, "Set", 0, false, nullptr);
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", 2, true, nullptr);
    Handle<CountingAction> read = scene.AddCounting(sequence, "Read", 0, false, nullptr);
    double seen = -1.0;
    first->mOnRun = [pool] { Bind("Parameters/Parameter 3", pool).Set(42.0, pool); };
    read->mOnRun = [pool, &seen] { seen = Bind("Parameters/Parameter 3", pool).Get(pool); };

    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.RunFrames(2);
    EXPECT_EQ(seen, 42.0);
    // Outside any run the proxies read 0.
    EXPECT_EQ(Bind("Parameters/Parameter 3", pool).Get(pool), 0.0);
    first->mOnRun = nullptr;
    read->mOnRun = nullptr;
}

// "Return Value" writes the variable a custom context links; with the
// constant of a plain start it takes no write and reads 0.
TEST(ActionRunTest, TheReturnValueWritesTheVariableItsContextLinks)
{
    ActionScene scene;
    const int32_t pool = scene.Pool();
    KS::VariableDatabase& variables = *scene.GetScene().GetSceneVariables();
    const uint64_t result = variables.Create("Result", 0.0);

    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> setter = scene.AddCounting(sequence, "Return", 0, false, nullptr);
    double readBack = -1.0;
    setter->mOnRun = [pool, &readBack] {
        ValueReference returned = Bind("Return Value", pool);
        returned.Set(7.0, pool);
        readBack = returned.Get(pool);
    };

    ActionContext context = ActionContext::MakeDefault();
    context.returnValue.LinkToVariable(result, Handle<KS::GameObjectReference>());
    scene.Monitor().RunActionWithCustomContext(sequence, "", context);
    EXPECT_EQ(variables.Get(result), 7.0);
    EXPECT_EQ(readBack, 7.0);

    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_EQ(readBack, 0.0);
    EXPECT_EQ(variables.Get(result), 7.0);
    setter->mOnRun = nullptr;
}

// A return value linked to "Return Value" names the caller's: the chain ends
// at the bottom of the stack instead of following itself for ever.
TEST(ActionRunTest, AReturnValueLinkedToTheReturnValueVariableFollowsTheCaller)
{
    ActionScene scene;
    const int32_t pool = scene.Pool();
    KS::VariableDatabase& variables = *scene.GetScene().GetSceneVariables();
    const uint64_t result = variables.Create("Result", 0.0);

    Handle<ActionSequence> inner = scene.MakeSequence();
    Handle<CountingAction> setter = scene.AddCounting(inner, "Return", 0, false, nullptr);
    setter->mOnRun = [pool] { Bind("Return Value", pool).Set(5.0, pool); };
    Handle<ActionSequence> outer = scene.MakeSequence();
    Handle<CountingAction> caller = scene.AddCounting(outer, "Call", 0, false, nullptr);
    KS::ActionMonitor* monitor = &scene.Monitor();
    ActionSequence* innerRaw = inner.Get();
    caller->mOnRun = [monitor, innerRaw] {
        ActionContext context = *monitor->GetTopContext();
        context.returnValue.LinkToVariable(KS::ActionMonitor::kReturnValueID, Handle<KS::GameObjectReference>());
        monitor->RunActionWithCustomContext(Handle<ActionSequence>(innerRaw), "", context);
    };

    ActionContext context = ActionContext::MakeDefault();
    context.returnValue.LinkToVariable(result, Handle<KS::GameObjectReference>());
    scene.Monitor().RunActionWithCustomContext(outer, "", context);
    EXPECT_EQ(variables.Get(result), 5.0);

    // Linked to itself with nothing below: reads 0 and the write goes nowhere.
    ActionContext loop = ActionContext::MakeDefault();
    loop.returnValue.LinkToVariable(KS::ActionMonitor::kReturnValueID, Handle<KS::GameObjectReference>());
    scene.Monitor().RunActionWithCustomContext(inner, "", loop);
    EXPECT_EQ(variables.Get(result), 5.0);
    setter->mOnRun = nullptr;
    caller->mOnRun = nullptr;
}

// A branch runs in its parent's invocation: the parent waits for it, and an
// object it makes current is current for the parent too.
TEST(ActionRunTest, ANestedSequenceSharesItsParentsInvocationAndHoldsItUntilItEnds)
{
    ActionScene scene;
    Log log;
    Handle<KS::GameObject> owner = scene.AddObject("Owner");
    Handle<KS::GameObject> chosen = scene.AddObject("Chosen");
    Handle<ActionSequence> parent = scene.MakeSequence();
    Handle<BranchAction> branch = KS::HandleCast<BranchAction>(parent->AddAction(BranchAction::kType));
    Handle<CountingAction> after = scene.AddCounting(parent, "After", 0, false, &log);
    Handle<CountingAction> choose = scene.AddCounting(branch->mBranch, "Choose", 0, false, &log);
    scene.AddCounting(branch->mBranch, "Inner", 2, true, &log);
    KS::ActionMonitor* monitor = &scene.Monitor();
    KS::GameObject* chosenRaw = chosen.Get();
    choose->mOnRun = [monitor, chosenRaw] { monitor->SetCurrentObject(Handle<KS::GameObject>(chosenRaw)); };
    uint64_t ownerSeen = 0;
    uint64_t currentSeen = 0;
    after->mOnRun = [&after, &ownerSeen, &currentSeen] {
        ownerSeen = after->GetOwnerObjectID();
        currentSeen = after->GetCurrentObjectID();
    };

    scene.Monitor().RunAction(parent, "", owner, KS::kDebugTagClick);
    EXPECT_EQ(scene.Monitor().GetContextDepth(), 0);
    scene.RunFrame();
    EXPECT_EQ(log, (Log{"Run Choose", "Run Inner", "Update Inner"}));
    scene.RunFrames(2);
    EXPECT_EQ(log, (Log{"Run Choose", "Run Inner", "Update Inner", "Update Inner", "Run After"}));
    EXPECT_EQ(ownerSeen, owner->GetIdentifier());
    EXPECT_EQ(currentSeen, chosen->GetIdentifier());
    EXPECT_TRUE(parent->IsIdle());
    choose->mOnRun = nullptr;
    after->mOnRun = nullptr;
}

// A plain start is an invocation of its own.
TEST(ActionRunTest, ASequenceStartedForItsOwnOwnerDoesNotSeeTheCallersCurrentObject)
{
    ActionScene scene;
    Handle<ActionSequence> caller = scene.MakeSequence();
    Handle<ActionSequence> other = scene.MakeSequence();
    Handle<CountingAction> start = scene.AddCounting(caller, "Start", 0, false, nullptr);
    Handle<CountingAction> look = scene.AddCounting(other, "Look", 0, false, nullptr);
    Handle<KS::GameObject> chosen = scene.AddObject("Chosen");
    KS::ActionMonitor* monitor = &scene.Monitor();
    KS::GameObject* chosenRaw = chosen.Get();
    ActionSequence* otherRaw = other.Get();
    uint64_t seen = 99;
    start->mOnRun = [monitor, chosenRaw, otherRaw] {
        monitor->SetCurrentObject(Handle<KS::GameObject>(chosenRaw));
        monitor->RunAction(Handle<ActionSequence>(otherRaw), "", Handle<KS::GameObject>(), KS::kDebugTagTrigger);
    };
    look->mOnRun = [&look, &seen] { seen = look->GetCurrentObjectID(); };
    scene.Monitor().RunAction(caller, "", scene.AddObject("Owner"), KS::kDebugTagClick);
    EXPECT_EQ(seen, 0u);
    start->mOnRun = nullptr;
    look->mOnRun = nullptr;
}

// [A, break, B] with a second sequence started after the break: in play
// mode inside the editor nothing advances until the next frame, when both go
// on; a standalone player (no debug log) runs straight through.
TEST(ActionRunTest, ADebugBreakPausesEveryScriptOfTheRootUntilTheNextFrame)
{
    for (bool debugLog : {true, false}) {
        ActionScene scene;
        if (debugLog) {
            scene.GiveDebugLog("break");
        }
        Log log;
        Handle<ActionSequence> sequence = scene.MakeSequence();
        scene.AddCounting(sequence, "A", 0, false, &log);
        sequence->AddAction('DBBK');
        scene.AddCounting(sequence, "B", 0, false, &log);
        Handle<ActionSequence> other = scene.MakeSequence();
        scene.AddCounting(other, "C", 0, false, &log);

        scene.RunFrame();
        scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
        scene.Monitor().RunAction(other, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
        if (!debugLog) {
            EXPECT_EQ(log, (Log{"Run A", "Run B", "Run C"}));
            EXPECT_FALSE(scene.Monitor().IsExecutionPaused());
            continue;
        }
        EXPECT_EQ(log, Log{"Run A"});
        EXPECT_TRUE(scene.Monitor().IsExecutionPaused());
        EXPECT_EQ(scene.Monitor().GetPauseFrame(), 1);
        scene.RunFrame();
        EXPECT_FALSE(scene.Monitor().IsExecutionPaused());
        EXPECT_EQ(log, (Log{"Run A", "Run B", "Run C"}));
        EXPECT_TRUE(sequence->IsIdle());
    }
}

// Two breaks in a row: after the resume the second pauses again.
TEST(ActionRunTest, TwoBreaksInARowPauseTwice)
{
    ActionScene scene;
    scene.GiveDebugLog("breaks");
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    sequence->AddAction('DBBK');
    sequence->AddAction('DBBK');
    scene.AddCounting(sequence, "B", 0, false, &log);
    scene.RunFrame();
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_EQ(scene.Monitor().GetPauseFrame(), 1);
    scene.RunFrame();
    EXPECT_TRUE(scene.Monitor().IsExecutionPaused());
    EXPECT_EQ(scene.Monitor().GetPauseFrame(), 2);
    EXPECT_TRUE(log.empty());
    scene.RunFrame();
    EXPECT_EQ(log, Log{"Run B"});
    EXPECT_STREQ(sequence->GetAction(0)->GetSummary()->CString(), "Break");
}

// A pause that falls between actions while a non-blocking one is pending:
// once it ends the run goes on with the next action, skipping none.
TEST(ActionRunTest, APauseWhileANonBlockingActionIsPendingSkipsNoAction)
{
    ActionScene scene;
    Log log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    scene.AddCounting(sequence, "P", 3, false, &log);
    Handle<CountingAction> pause = scene.AddCounting(sequence, "Pause", 0, false, &log);
    scene.AddCounting(sequence, "A", 0, false, &log);
    KS::ActionMonitor* monitor = &scene.Monitor();
    pause->mOnRun = [monitor] { monitor->PauseExecution(); };
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_EQ(log, (Log{"Run P", "Run Pause"}));
    scene.RunFrame();
    EXPECT_EQ(log, (Log{"Run P", "Run Pause", "Update P", "Run A"}));
    scene.RunFrames(2);
    EXPECT_TRUE(sequence->IsIdle());
    pause->mOnRun = nullptr;
}

} // namespace
