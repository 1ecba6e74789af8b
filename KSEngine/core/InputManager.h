#pragma once

#include "core/Object.h"

namespace KS {

// Mouse, keys, controllers, virtual buttons and axes of one root.
class InputManager : public Object {
};

} // namespace KS
