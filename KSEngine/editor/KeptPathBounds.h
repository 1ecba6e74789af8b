#pragma once

#include <cstdint>

#include "core/Region.h"

namespace KS {

// A path object's bounds as an undo step keeps them, by the object's unique
// id: a selected path refits its bounds in a frame when its points moved,
// a change no step records, so the undo stack keeps them beside each step.
struct KeptPathBounds {
    uint64_t object = 0;
    Region bounds;
};

} // namespace KS
