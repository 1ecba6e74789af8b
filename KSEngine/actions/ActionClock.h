#pragma once

namespace KS {

class Action;

// The time of the running invocation's clock in seconds, narrowed to single
// precision as actions keep their start times; 0 without a time manager.
float GetActionClockTime(const Action& action);

} // namespace KS
