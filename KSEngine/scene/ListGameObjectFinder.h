#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "scene/GameObjectFinder.h"

namespace KS {

// a before b when a's persistent identifier is the smaller, as unsigned numbers.
bool IdentifierSort(const Handle<GameObject>& a, const Handle<GameObject>& b);

// Finds objects among a list, such as the objects just read from one archive.
// Sorted once, since linking a whole scene asks once per object; where two
// objects share an identifier the earlier in the list is found.
class ListGameObjectFinder : public GameObjectFinder {
public:
    // Invalid handles are left out.
    explicit ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects);

    // Null when no object has the identifier.
    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

private:
    std::vector<Handle<GameObject>> mObjects;  // IdentifierSort order; equal identifiers in list order
};

} // namespace KS
