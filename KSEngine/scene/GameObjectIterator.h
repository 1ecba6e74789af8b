#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

// Walks every object of a scene depth first: each root in set order (by
// unique id), each followed by its descendants in child order. Valid while
// the scene's object set and the hierarchy stay as they are.
class GameObjectIterator {
public:
    explicit GameObjectIterator(const Scene& scene);

    // The next object of the walk; null once the walk is over, and on every
    // call after that.
    Handle<GameObject> GetNext();

private:
    // From position on, the first entry whose object has no valid parent.
    Scene::ObjectSet::const_iterator FindRoot(Scene::ObjectSet::const_iterator position) const;
    // The first valid child of parent after index (-1: from the first); -1 when there is none.
    static int32_t NextChildIndex(const GameObject& parent, int32_t index);
    // Past the current object's subtree: its next sibling, an ancestor's, or
    // the next root. Every step lands on an object not entered yet, so the
    // next one always starts at that object's first child.
    void Climb();

    const Scene::ObjectSet* mObjects = nullptr;
    Handle<GameObject> mCurrent;  // null before the first call and after the last object
    Scene::ObjectSet::const_iterator mPosition;  // the entry of the current object's root
    bool mStarted = false;
};

} // namespace KS
