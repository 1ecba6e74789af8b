#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"

namespace KS {

class GameObject;

// World transforms and world bounds of a scene's objects, so picking tests
// many objects a frame without turning every bounds polygon again. One per
// scene; records stay until the scene goes. Main thread only.
class GameObjectTransformCache {
public:
    struct CachedTransformRecord {
        Vector2 position;  // world
        float rotation = 0.0f;  // world, degrees
        Vector2 scale;  // world
        Region bounds;  // world: the object's bounds through its world transform
        // What the world bounds were made from besides the world transform, in
        // the object's own space. Comparing these exactly, rather than a key
        // summed from the world values or a change frame, means two different
        // transforms or two bounds changes in one frame never share a record.
        Region localBounds;
        Vector2 pivotOffset;
        // The box around the world bounds: most points of a pick miss it,
        // which four comparisons tell without the polygon test.
        Vector2 boxMin;
        Vector2 boxMax;

        // Whether the world bounds contain the world point.
        bool Contains(const Vector2& point) const;
    };

    // The object's record, made again whenever its world position, rotation,
    // scale, bounds or pivot offset differ from those the record was made
    // from; null for an invalid handle. The record lives as long as the
    // cache; the next call for the same object may remake it.
    const CachedTransformRecord* GetCachedTransform(const Handle<GameObject>& object);
    // How many records were made or made again, for tests and profiling.
    uint64_t GetBuildCount() const { return mBuildCount; }

private:
    std::unordered_map<uint64_t, CachedTransformRecord> mRecords;  // by persistent identifier; nodes stay put
    uint64_t mBuildCount = 0;
};

} // namespace KS
