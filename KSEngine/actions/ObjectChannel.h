#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class GameObject;

// Hands an object found by an action on to later actions: channel 0 does
// nothing, 2 makes it the running invocation's current object, any other
// value names a colour or project channel of the current scene.
class ObjectChannel {
public:
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kCurrentObject = 2;

    static void Assign(int32_t pool, int32_t channel, const Handle<GameObject>& object);
};

} // namespace KS
