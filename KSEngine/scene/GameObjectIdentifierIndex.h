#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "core/Handle.h"

namespace KS {

class GameObject;

// A scene's objects by persistent identifier, so references, parents and
// channels find their objects without walking the scene. Kept in step by
// the scene as objects come and go; an identifier changed while its object
// is in a scene (GameObject::GetIdentifierChangeCount) makes the next lookup
// rebuild it from the scene's set. Main thread only.
class GameObjectIdentifierIndex {
public:
    using ObjectSet = std::set<Handle<GameObject>>;

    // Empty and in step.
    GameObjectIdentifierIndex();

    // Room for count objects in all, so a load does not grow the table step by step.
    void Reserve(size_t count) { mObjects.reserve(count); }
    void Add(const Handle<GameObject>& object);
    void Remove(const Handle<GameObject>& object);
    // Of several objects with the identifier, the first in set order (the
    // lowest unique id); null when none. objects is the set the index follows.
    Handle<GameObject> Find(uint64_t identifier, const ObjectSet& objects);

private:
    bool IsCurrent() const;
    void Rebuild(const ObjectSet& objects);

    std::unordered_multimap<uint64_t, Handle<GameObject>> mObjects;
    uint64_t mChangeCount = 0;  // GameObject::GetIdentifierChangeCount when last in step
};

} // namespace KS
