#pragma once

#include "core/Handle.h"

namespace KS {

class AnimationComponent;
class GameObject;

// Writes a tween's current value into what it animates: its target variable
// in variable mode, else the chosen channel of its object.
// The object handle is one a processor entry holds alive.
class TweenTargetWriter {
public:
    static void Write(const Handle<GameObject>& object, const AnimationComponent& tween);
};

} // namespace KS
