/*
 * Breaks into the designer's debugger and holds the script until a later frame, with mBreakFrame
 * as both the memory of the break and the completion flag.
 */
#include "actions/DebugBreakAction.h"

#include "actions/ActionMonitor.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"

namespace KS {

const ActionDescription DebugBreakAction::sDescription('DBBK', "Editor-Only: Pauses play execution here.", {});

void DebugBreakAction::Run()
{
    mBreakFrame = 0;
    DebugManager* debug = ActionMonitor::DebugManagerOf(GetPool());
    if (debug == nullptr) {
        return;
    }
    mBreakFrame = RootServices::FrameNumberOf(GetPool());
    debug->Break();
}

void DebugBreakAction::Update()
{
    // A break at frame 120 still blocks at 120 and completes at 121.
    if (mBreakFrame > 0 && RootServices::FrameNumberOf(GetPool()) > mBreakFrame) {
        mBreakFrame = 0;
    }
}

Handle<StringObject> DebugBreakAction::GetSummary()
{
    return FormatSummary("Break");
}

} // namespace KS
