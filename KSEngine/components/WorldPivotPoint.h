#pragma once

#include "core/Vector2.h"

namespace KS {

class GameObject;

// Where images, emitters and clipped views sit: the world position plus the
// pivot offset scaled by the world scale and turned by the world rotation.
Vector2 WorldPivotPoint(const GameObject& object);

} // namespace KS
