#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class AnimationComponent;
class GameObject;

// Writes a tween's current value into what it animates: its target variable
// in variable mode, else the chosen channel of its object.
// The object handle is one a processor entry holds alive. frame is the
// object's root's frame number, or GameObject::kFrameUnknown until a move
// looks it up: a processor carries it from one tween to the next.
class TweenTargetWriter {
public:
    static void Write(const Handle<GameObject>& object, const AnimationComponent& tween, int32_t& frame);
};

} // namespace KS
