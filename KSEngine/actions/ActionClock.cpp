/*
 * Reads the clock the action's context names from its pool's time manager, narrowing the time to
 * float.
 */
#include "actions/ActionClock.h"

#include "actions/Action.h"
#include "actions/ActionMonitor.h"
#include "core/TimeManager.h"

namespace KS {

float GetActionClockTime(const Action& action)
{
    TimeManager* time = ActionMonitor::TimeManagerOf(action.GetPool());
    return time != nullptr ? float(time->GetClock(action.GetClockID()).time) : 0.0f;
}

} // namespace KS
