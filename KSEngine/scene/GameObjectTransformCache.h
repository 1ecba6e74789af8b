#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"

namespace KS {

class GameObject;

// World transforms and world bounds of a scene's objects, so picking tests
// many objects a frame without turning every bounds polygon again. One per
// scene; an object's record goes when it leaves the scene, and its slot
// serves the next object. Main thread only.
class GameObjectTransformCache {
public:
    struct alignas(64) CachedTransformRecord {
        // What a query reads of every record comes first, in one cache line.
        uint64_t owner = 0;  // the object's unique id
        // What the world bounds were made from: the world transform, and the
        // object's bounds revision and pivot offset. The world values are
        // compared exactly, rather than through a key summed from them or a
        // change frame, because a bound variable moves an object without any
        // stamp and two changes in one frame share a frame.
        uint64_t boundsRevision = 0;
        Vector2 position;  // world
        float rotation = 0.0f;  // world, degrees
        Vector2 scale;  // world
        Vector2 pivotOffset;
        // The box around the world bounds: most points of a pick miss it,
        // which four comparisons tell without the polygon test.
        Vector2 boxMin;
        Vector2 boxMax;
        Region bounds;  // world: the object's bounds through its world transform

        // Whether the world bounds contain the world point.
        bool Contains(const Vector2& point) const;
    };

    // The object's record, made again whenever its world position, rotation,
    // scale, bounds or pivot offset differ from those the record was made
    // from; null for an invalid handle. The record lives as long as the
    // cache; the next call for the same object may remake it.
    const CachedTransformRecord* GetCachedTransform(const Handle<GameObject>& object);
    // Drops the object's record: it left the scene.
    void Forget(const GameObject& object);
    // Objects with a record now.
    size_t GetRecordCount() const { return mSlots.size(); }
    // How many records were made or made again, for tests and profiling.
    uint64_t GetBuildCount() const { return mBuildCount; }

private:
    // The record at the object's slot hint when the hint is this cache's, else
    // the one found by unique id, else a new one (added true).
    CachedTransformRecord& FindRecord(GameObject& object, bool& added);

    std::deque<CachedTransformRecord> mRecords;  // elements stay put as it grows
    std::unordered_map<uint64_t, uint32_t> mSlots;  // by unique id, for hints another cache set
    std::vector<uint32_t> mFreeSlots;  // records of objects that left; owner 0, so no hint matches
    uint64_t mBuildCount = 0;
};

} // namespace KS
