/*
 * Drives the action monitor through real runs and checks which context the running actions see.
 * Most tests build a small scene, start a sequence whose counting actions carry hooks, and copy
 * what a hook reads into locals, because the context is off the stack again once the start call
 * returns. Starts come first, then frames, since an action that waits is updated once a frame. The
 * first two tests use an editor root instead and look at the pause frame and the proxy variables.
 */
#include <gtest/gtest.h>

#include "actions/ActionMonitor.h"
#include "actions/ActionTestSupport.h"
#include "app/AppRoot.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"

namespace {

TEST(ActionMonitorTest, ABreakRecordsTheFrameOfTheFirstPause)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorRoot(true);
    ASSERT_TRUE(root.Valid());
    KS::Handle<KS::ActionMonitor> monitor = root->Get<KS::ActionMonitor>();
    EXPECT_FALSE(monitor->IsExecutionPaused());

    root->Get<KS::TimeManager>()->NextFrame();
    root->Get<KS::TimeManager>()->NextFrame();
    int32_t frame = root->Get<KS::TimeManager>()->GetFrameNumber();
    monitor->PauseExecution();
    EXPECT_TRUE(monitor->IsExecutionPaused());
    EXPECT_EQ(monitor->GetPauseFrame(), frame);

    // Moving the frame number on does not lift the pause by itself: if it did, the second call
    // would record frame + 1 instead of keeping the first frame.
    root->Get<KS::TimeManager>()->NextFrame();
    monitor->PauseExecution();
    EXPECT_EQ(monitor->GetPauseFrame(), frame);
}

TEST(ActionMonitorTest, ProxyVariablesReadZeroAndDropWritesWithNoSequenceRunning)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorRoot(true);
    ASSERT_TRUE(root.Valid());
    KS::Handle<KS::VariableDatabase> variables = root->Get<KS::ActionMonitor>()->GetVariables();
    ASSERT_TRUE(variables.Valid());
    EXPECT_EQ(variables->GetSourceTag(), KS::VariableSource::kActionMonitor);
    // Parameter n has the identifier 10 + n, so the ten of them fill 11 to 20 and 21 names
    // nothing. The return value stands apart at 100.
    EXPECT_STREQ(variables->GetName(11), "Parameters/Parameter 1");
    EXPECT_STREQ(variables->GetName(20), "Parameters/Parameter 10");
    EXPECT_STREQ(variables->GetName(100), "Return Value");
    EXPECT_FALSE(variables->Exists(21));

    // 13 is "Parameters/Parameter 3". The write has no running context to go to, so the next read
    // gives 0 and not 7.
    variables->UpdateValue(13, 7.0);
    EXPECT_EQ(variables->Get(13), 0.0);
    EXPECT_EQ(variables->Get("Return Value"), 0.0);
}

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionContext;
using KS::ActionSequence;
using KS::Handle;

// The context each start pushes, as the running actions see it.
TEST(ActionMonitorTest, EachStartRunsInTheContextItWasGiven)
{
    ActionScene scene;
    Handle<KS::GameObject> parent = scene.AddObject("Parent");
    Handle<KS::GameObject> owner = scene.AddObject("Owner");
    owner->SetParent(parent, 0);
    // Set on the parent alone: the 9 seen in the context shows that the owner takes its clock
    // through the hierarchy.
    parent->SetClockIdentifier(9);
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> action = scene.AddCounting(sequence, "C", 0, false, nullptr);
    ActionContext seen;
    // The action needs no updates, so this hook runs within the start call and seen is filled when
    // that call returns.
    action->mOnRun = [&] { seen = *scene.Monitor().GetTopContext(); };

    scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagFocus);
    EXPECT_EQ(seen.ownerObjectID, owner->GetIdentifier());
    EXPECT_EQ(seen.clockID, 9u);
    EXPECT_EQ(seen.debugTag, KS::kDebugTagFocus);
    EXPECT_EQ(seen.currentObjectID, 0u);
    EXPECT_NE(seen.invocationID, 0u);
    const uint64_t first = seen.invocationID;
    scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagFocus);
    EXPECT_NE(seen.invocationID, first);

    // Outside any run the current context is a new one of its own.
    scene.Monitor().RunActionWithCurrentContext(sequence, "");
    // Neither the owner nor the tag of the two earlier starts is left over.
    EXPECT_EQ(seen.ownerObjectID, 0u);
    EXPECT_EQ(seen.debugTag, KS::kDebugTagNone);

    ActionContext custom = ActionContext::MakeDefault();
    custom.parameters[4] = 3.5;
    custom.ownerObjectID = 1234;
    scene.Monitor().RunActionWithCustomContext(sequence, "", custom);
    EXPECT_EQ(seen.parameters[4], 3.5);
    EXPECT_EQ(seen.ownerObjectID, 1234u);
    // A custom start keeps the invocation the caller supplies, unlike RunAction above, which makes
    // a new one each time.
    EXPECT_EQ(seen.invocationID, custom.invocationID);
    EXPECT_EQ(scene.Monitor().GetContextDepth(), 0);
    EXPECT_EQ(scene.Monitor().GetParameter(4), 0.0);
    // The hook writes to seen, which is destroyed before the action, so it is dropped first.
    action->mOnRun = nullptr;
}

// A current object chosen later in a run reaches the running entry of the
// same invocation, so its next frames see it too: chosen by a sequence just
// started, or by one running beside it in the monitor's list.
TEST(ActionMonitorTest, TheCurrentObjectReachesTheRunningEntriesOfItsInvocation)
{
    // With 0 the chooser acts inside its own start call. With 1 its blocking first action holds it
    // for one update, so it chooses while the monitor updates its list.
    for (int32_t chooserWait : {0, 1}) {
        SCOPED_TRACE(chooserWait);
        ActionScene scene;
        Handle<KS::GameObject> chosen = scene.AddObject("Chosen");
        Handle<ActionSequence> waiting = scene.MakeSequence();
        Handle<CountingAction> wait = scene.AddCounting(waiting, "W", 2 + chooserWait, true, nullptr);
        Handle<CountingAction> look = scene.AddCounting(waiting, "Look", 0, false, nullptr);
        Handle<ActionSequence> chooser = scene.MakeSequence();
        if (chooserWait > 0) {
            scene.AddCounting(chooser, "Before", chooserWait, true, nullptr);
        }
        Handle<CountingAction> choose = scene.AddCounting(chooser, "Choose", 0, false, nullptr);
        uint64_t seen = 0;
        look->mOnRun = [&] { seen = look->GetCurrentObjectID(); };
        choose->mOnRun = [&] { scene.Monitor().SetCurrentObject(chosen); };

        ActionContext context = ActionContext::MakeDefault();
        context.ownerObjectID = 55;
        scene.Monitor().RunActionWithCustomContext(waiting, "", context);
        scene.RunFrame();
        scene.Monitor().RunActionWithCustomContext(chooser, "", context);  // same owner and invocation
        // For a wait of 1, W takes three updates: one in the frame above and two here. The object
        // is chosen in the first of these frames and Look runs in the second, right after W ends.
        scene.RunFrames(1 + chooserWait);
        EXPECT_EQ(seen, chosen->GetIdentifier());
        EXPECT_EQ(wait->mTotalUpdates, 2 + chooserWait);
        look->mOnRun = nullptr;
        choose->mOnRun = nullptr;
    }
}

// Reset by an edit and started again before the next update, a sequence
// runs on in its new run's context, queued or running.
TEST(ActionMonitorTest, ARestartAfterAResetTakesTheNewContext)
{
    for (int32_t framesBefore : {0, 1}) {
        SCOPED_TRACE(framesBefore);
        ActionScene scene;
        Handle<ActionSequence> sequence = scene.MakeSequence();
        scene.AddCounting(sequence, "W", 2, true, nullptr);
        Handle<CountingAction> look = scene.AddCounting(sequence, "Look", 0, false, nullptr);
        double seen = 0.0;
        look->mOnRun = [&] { seen = scene.Monitor().GetParameter(0); };

        ActionContext first = ActionContext::MakeDefault();
        first.parameters[0] = 1.0;
        scene.Monitor().RunActionWithCustomContext(sequence, "", first);
        scene.RunFrames(framesBefore);
        // Any move resets the run, so the second start finds the sequence idle although the
        // monitor still has its entry.
        sequence->MoveAction(1, 0);
        sequence->MoveAction(0, 1);  // back in place, the run reset
        ASSERT_TRUE(sequence->IsIdle());
        ActionContext second = ActionContext::MakeDefault();
        second.parameters[0] = 2.0;
        scene.Monitor().RunActionWithCustomContext(sequence, "", second);
        // W needs two updates before Look runs, which leaves one frame to spare. A 1.0 in seen
        // would mean that the old entry's context was still in use.
        scene.RunFrames(3);
        EXPECT_EQ(seen, 2.0);
        EXPECT_EQ(scene.Monitor().GetRunningActions().size(), 0u);
        look->mOnRun = nullptr;
    }
}

// Queued by hand, an entry for a sequence the monitor already runs is dropped.
TEST(ActionMonitorTest, AddActionKeepsOneEntryPerSequence)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", -1, true, nullptr);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.Monitor().AddAction(KS::ActionMonitor::ActionWithContext{sequence, ActionContext::MakeDefault()});
    scene.RunFrames(2);
    EXPECT_EQ(scene.Monitor().GetRunningActions().size(), 1u);
    // Two entries would have updated W twice a frame, giving 4.
    EXPECT_EQ(wait->mTotalUpdates, 2);
}

// An editor scene has no action processor: nothing advances there.
TEST(ActionMonitorTest, AnEditorSceneRunsNoSequences)
{
    ActionScene scene(KS::AppRoot::kModeEditor);
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> wait = scene.AddCounting(sequence, "W", -1, true, nullptr);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    // Starting is accepted here, but W's updates depend on the frames, and three of them bring
    // none.
    scene.RunFrames(3);
    EXPECT_EQ(wait->mTotalUpdates, 0);
}

} // namespace
