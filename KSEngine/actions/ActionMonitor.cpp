#include "actions/ActionMonitor.h"

#include "core/AppRoot.h"
#include "core/TimeManager.h"

namespace KS {

void ActionMonitor::Init()
{
    mPaused = false;
    mPauseFrame = 0;
}

void ActionMonitor::PauseExecution()
{
    if (mPaused) {
        return;
    }
    mPaused = true;
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    mPauseFrame = root.Valid() && root->mTimeManager.Valid() ? root->mTimeManager->GetFrameNumber() : 0;
}

} // namespace KS
