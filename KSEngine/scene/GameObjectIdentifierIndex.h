#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "core/Handle.h"

namespace KS {

class GameObject;

// A scene's objects by persistent identifier, so references, parents and
// channels find their objects without walking the scene. Kept in step by
// the scene as objects come and go; an identifier changed while its object
// is in a scene (GameObject::GetIdentifierChangeCount) makes the next lookup
// rebuild it from the scene's set. An open-addressed table of plain
// pointers: the scene's set holds the objects, and a load adds no block per
// object. Main thread only.
class GameObjectIdentifierIndex {
public:
    using ObjectSet = std::set<Handle<GameObject>>;

    // Empty and in step.
    GameObjectIdentifierIndex();

    // Room for count objects in all, so a load does not grow the table step by step.
    void Reserve(size_t count);
    void Add(const Handle<GameObject>& object);
    void Remove(const Handle<GameObject>& object);
    // Of several objects with the identifier, the first in set order (the
    // lowest unique id); null when none. objects is the set the index follows.
    Handle<GameObject> Find(uint64_t identifier, const ObjectSet& objects);
    // As Find, without taking a reference: the set holds the object.
    GameObject* FindPointer(uint64_t identifier, const ObjectSet& objects);

private:
    struct Slot {
        uint64_t identifier = 0;
        GameObject* object = nullptr;  // null: empty, or removed when identifier is kRemoved
    };
    static constexpr uint64_t kRemoved = ~uint64_t(0);

    bool IsCurrent() const;
    void Rebuild(const ObjectSet& objects);
    void Insert(uint64_t identifier, GameObject* object);
    // Grows (or cleans) the table so that many entries keep it under seven eighths full.
    void MakeRoom(size_t entries);
    size_t FirstSlot(uint64_t identifier) const;

    std::vector<Slot> mSlots;  // a power of two long, or empty
    size_t mCount = 0;         // entries held
    size_t mRemoved = 0;       // slots marked removed
    uint64_t mChangeCount = 0;  // GameObject::GetIdentifierChangeCount when last in step
};

} // namespace KS
