/*
 * Keeps each object's world bounds, and the box around them, until something they were made from
 * changes. GetCachedTransform gets the record from FindRecord, compares its stored inputs with the
 * object's present ones and rebuilds on any difference. Forget blanks a record and frees its slot
 * for another object.
 */
#include "scene/GameObjectTransformCache.h"

#include <algorithm>

#include "scene/GameObject.h"

namespace KS {

GameObjectTransformCache::CachedTransformRecord& GameObjectTransformCache::FindRecord(GameObject& object, bool& added)
{
    const uint64_t owner = object.GetUniqueID();
    const uint32_t hint = object.GetTransformCacheSlot();
    // The hint may come from another cache or predate a Forget, so it counts only when the record
    // there names this owner.
    if (hint < mRecords.size() && mRecords[hint].owner == owner) {
        added = false;
        return mRecords[hint];
    }
    // Only an offer: try_emplace ignores it when the owner already has a slot, so the free list is
    // popped after an insertion alone. With three records and no free slot it is 3, the index
    // emplace_back fills.
    const uint32_t free = mFreeSlots.empty() ? uint32_t(mRecords.size()) : mFreeSlots.back();
    const auto [entry, inserted] = mSlots.try_emplace(owner, free);
    if (inserted && free == mRecords.size()) {
        mRecords.emplace_back().owner = owner;
    } else if (inserted) {
        mFreeSlots.pop_back();
        mRecords[free].owner = owner;
    }
    added = inserted;
    object.SetTransformCacheSlot(entry->second);
    return mRecords[entry->second];
}

const GameObjectTransformCache::CachedTransformRecord* GameObjectTransformCache::GetCachedTransform(
    const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return nullptr;
    }
    GameObject& target = *object.Get();
    const GameObject::WorldTransform world = target.GetWorldTransform();
    const Vector2& position = world.position;
    const float rotation = world.rotation;
    const Vector2& scale = world.scale;
    // A new record is built even if its default values happen to equal the object's transform, as
    // its bounds are still empty.
    bool added = false;
    CachedTransformRecord& record = FindRecord(target, added);
    // A NaN never compares equal, so such a transform is simply made every time.
    if (!added && record.position == position && record.rotation == rotation && record.scale == scale &&
        record.pivotOffset == target.GetPivotOffset() && record.boundsRevision == target.GetBoundsRevision()) {
        return &record;
    }
    ++mBuildCount;
    record.position = position;
    record.rotation = rotation;
    record.scale = scale;
    record.boundsRevision = target.GetBoundsRevision();
    record.pivotOffset = target.GetPivotOffset();
    record.bounds = target.LocalToWorldSpace(target.GetBounds());
    // Starting from a real point keeps the origin out of the box: (2, 5) and (4, 3) give (2, 3) to
    // (4, 5).
    record.boxMin = record.bounds.points.empty() ? Vector2::ZERO : record.bounds.points.front();
    record.boxMax = record.boxMin;
    for (const Vector2& point : record.bounds.points) {
        record.boxMin = {std::min(record.boxMin.x, point.x), std::min(record.boxMin.y, point.y)};
        record.boxMax = {std::max(record.boxMax.x, point.x), std::max(record.boxMax.y, point.y)};
    }
    return &record;
}

void GameObjectTransformCache::Forget(const GameObject& object)
{
    const auto found = mSlots.find(object.GetUniqueID());
    if (found == mSlots.end()) {
        return;
    }
    // Pointers handed out earlier now see a blank record, and later perhaps another object's.
    mRecords[found->second] = CachedTransformRecord{};
    mFreeSlots.push_back(found->second);
    mSlots.erase(found);
}

bool GameObjectTransformCache::CachedTransformRecord::Contains(const Vector2& point) const
{
    // Points on the box's edge go on to the polygon test.
    if (point.x < boxMin.x || point.x > boxMax.x || point.y < boxMin.y || point.y > boxMax.y) {
        return false;
    }
    return bounds.PointInRegion(point);
}

} // namespace KS
