#include <gtest/gtest.h>

#include "actions/ActionMonitor.h"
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
    EXPECT_STREQ(variables->GetName(11), "Parameters/Parameter 1");
    EXPECT_STREQ(variables->GetName(20), "Parameters/Parameter 10");
    EXPECT_STREQ(variables->GetName(100), "Return Value");
    EXPECT_FALSE(variables->Exists(21));

    variables->UpdateValue(13, 7.0);
    EXPECT_EQ(variables->Get(13), 0.0);
    EXPECT_EQ(variables->Get("Return Value"), 0.0);
}

} // namespace
