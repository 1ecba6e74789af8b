#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class GameObject;

// Looks game objects up by persistent identifier; connecting loaded objects
// to their parents goes through one.
class GameObjectFinder {
public:
    virtual ~GameObjectFinder() = default;
    // Null when no object has the identifier.
    virtual Handle<GameObject> FindByIdentifier(uint64_t identifier) const = 0;
};

} // namespace KS
