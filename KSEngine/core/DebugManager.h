#pragma once

#include "core/Object.h"

namespace KS {

// The designer debug log and profiler of one root.
class DebugManager : public Object {
};

} // namespace KS
