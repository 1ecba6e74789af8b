#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Vector2.h"

namespace KS {

class GameObject;
struct SensingTag;

// A segment traced through the bounds polygons of the current scene's
// objects: one pass in ascending identity over the scene, world bounds from
// the scene's transform cache, no allocation.
class BoundsRaycast {
public:
    // Which objects the segment can hit by their tags: one carrying the
    // required tag passes; one carrying the ignored tag (before a required
    // one) does not; otherwise it passes only when no tag is required.
    struct TagFilter {
        const SensingTag* require = nullptr;
        const SensingTag* ignore = nullptr;

        bool Passes(const GameObject& object) const;
    };

    // The object, other than from, whose bounds the segment from p0 to p1
    // crosses nearest to p0, among objects whose own position is no farther
    // from p0 than p1 is; the earlier identity on equal distances. Enabled
    // flags are not looked at. False, outputs untouched, when nothing is hit.
    static bool Cast(int32_t pool, const Handle<GameObject>& from, const Vector2& p0, const Vector2& p1,
                     const TagFilter& filter, Handle<GameObject>& hitObject, Vector2& hitPoint);
};

} // namespace KS
