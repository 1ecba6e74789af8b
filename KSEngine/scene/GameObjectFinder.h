#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class GameObject;

// Finds an object by its persistent identifier in some set of objects;
// loading connects parents through it.
class GameObjectFinder {
public:
    virtual ~GameObjectFinder() = default;
    // Null when no object of the set has the identifier.
    virtual Handle<GameObject> FindByIdentifier(uint64_t identifier) const = 0;
};

} // namespace KS
