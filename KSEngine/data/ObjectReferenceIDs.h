#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "data/GameObjectReference.h"

namespace KS {

// The editor's 64-bit object id for what the reference names: a special
// reference's complement, the unique id of the object it names in the pool's
// current scene, or -1 (a reference holding 0, or no such object or scene).
int64_t GetObjectIDFromReference(const Handle<GameObjectReference>& reference, int32_t pool);

// Stores in the reference what an editor object id names: a complemented
// special number as that special reference, a live game object's unique id as
// the object's persistent identifier, anything else as 0 (no object); an id
// GetObjectIDFromReference gives for it changes nothing.
void SetGameObjectReferenceFromObjectID(const Handle<GameObjectReference>& reference, int64_t objectID);

} // namespace KS
