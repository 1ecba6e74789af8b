#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class GameObject;
struct SensingTag;

// Whether objects' bounds overlap in the world, and the searches of the
// sensing actions over the tagged objects of the current scene. Each search
// is one pass over the scene's objects in ascending identity: it allocates
// nothing and sorts nothing, and the world bounds come from the scene's
// transform cache, so objects that did not move are not turned again.
class ObjectOverlap {
public:
    // Both objects enabled (with their ancestors) and their world bounds
    // polygons intersecting (a first point inside the other, or two edges
    // properly crossing).
    static bool Check(const Handle<GameObject>& a, const Handle<GameObject>& b);

    // The first tagged object, in ascending identity, that carries the tag
    // and overlaps object; object itself takes part. Null when none does.
    static Handle<GameObject> FindFirstTagged(int32_t pool, const Handle<GameObject>& object, const SensingTag& tag);
    // The top-most tagged object lying on a lower layer than object that
    // overlaps it, also carrying tag when one is given: the highest layer
    // key (guides, "__" names, above the rest), the earlier identity among
    // equal keys. Null when none does.
    static Handle<GameObject> FindTopmostTaggedBelow(int32_t pool, const Handle<GameObject>& object,
                                                     const SensingTag* tag);
};

} // namespace KS
