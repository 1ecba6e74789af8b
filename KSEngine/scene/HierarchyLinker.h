#pragma once

#include <vector>

#include "core/Handle.h"

namespace KS {

class GameObject;
class GameObjectFinder;

// Links a set of loaded objects to their parents in one pass, however deep or
// wide the hierarchy: every parent is looked up once, a cycle that a damaged
// file closes is broken where connecting the objects one after another would
// break it (the member linked last stays a root), and each parent's new
// children are placed by saved child index, those without one last, ties in
// set order. The result is what GameObject::ConnectParent on every object in
// set order gives, without its walks up the chain and along the child lists.
class HierarchyLinker {
public:
    static void Link(const std::vector<Handle<GameObject>>& objects, const GameObjectFinder& finder);
};

} // namespace KS
