#pragma once

#include <cstdint>

namespace KS {

class GameObject;

// The game clock an object runs by: its own clock id, else that of its
// nearest ancestor with one, else clock 0.
class ObjectClock {
public:
    // The first non-zero clock id on the object or, going up, on its ancestors; 0 for none.
    static uint64_t FindIdentifier(const GameObject& object);
    // That clock's delta in the object's pool, seconds already scaled by the
    // clock's time scale; 0 when the pool has no time manager.
    static float Delta(const GameObject& object);
};

} // namespace KS
