#pragma once

#include "core/Object.h"

namespace KS {

// Gives back the render context mesh a drawing component registered under
// its unique id, when its pool's root and context still exist.
void DiscardComponentMesh(const Object& component);

} // namespace KS
