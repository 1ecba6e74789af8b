#pragma once

#include "core/Handle.h"
#include "data/GameObjectReference.h"

namespace KS {

class GameObject;

// The object the reference names as seen from context: the context itself,
// its parent, the object of a channel, or the object with that identifier in
// the current scene of the reference's pool. Null for no object, for the
// current object and the layer folder (their users resolve those), and for
// anything not found.
Handle<GameObject> ResolveGameObjectReference(const Handle<GameObject>& context,
                                              const Handle<GameObjectReference>& reference);

} // namespace KS
