#pragma once

#include "core/Object.h"

namespace KS {

// The selected objects of one root.
class SelectionManager : public Object {
};

} // namespace KS
