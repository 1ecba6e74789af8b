#pragma once

#include "core/Object.h"

namespace KS {

// Runs and watches the action sequences of one root.
class ActionMonitor : public Object {
};

} // namespace KS
