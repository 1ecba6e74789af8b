#pragma once

#include "core/Object.h"

namespace KS {

// The physics world of a player root.
class PhysicsManager : public Object {
};

} // namespace KS
