#pragma once

#include <vector>

#include "core/Handle.h"

namespace KS {

class GameObject;

// Both append to out without clearing it, and append nothing for an invalid object.

// The parent, the grandparent and so on up to the root; not the object itself.
void CollectParents(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out);
// The object, then each child's own collection in child order: a pre-order walk.
void CollectChildrenRecursive(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out);
// The same walk without the object itself.
void CollectDescendants(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out);

} // namespace KS
