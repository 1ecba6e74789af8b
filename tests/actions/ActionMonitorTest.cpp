#include <gtest/gtest.h>

#include "actions/ActionMonitor.h"
#include "core/AppRoot.h"
#include "core/TimeManager.h"

namespace {

TEST(ActionMonitorTest, ABreakRecordsTheFrameOfTheFirstPause)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorRoot(true);
    ASSERT_TRUE(root.Valid());
    KS::Handle<KS::ActionMonitor> monitor = root->mActionMonitor;
    EXPECT_FALSE(monitor->IsExecutionPaused());

    root->mTimeManager->NextFrame();
    root->mTimeManager->NextFrame();
    int32_t frame = root->mTimeManager->GetFrameNumber();
    monitor->PauseExecution();
    EXPECT_TRUE(monitor->IsExecutionPaused());
    EXPECT_EQ(monitor->GetPauseFrame(), frame);

    root->mTimeManager->NextFrame();
    monitor->PauseExecution();
    EXPECT_EQ(monitor->GetPauseFrame(), frame);
}

} // namespace
