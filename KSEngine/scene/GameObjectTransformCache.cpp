#include "scene/GameObjectTransformCache.h"

#include <algorithm>

#include "scene/GameObject.h"

namespace KS {

const GameObjectTransformCache::CachedTransformRecord* GameObjectTransformCache::GetCachedTransform(
    const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return nullptr;
    }
    const GameObject::WorldTransform world = object->GetWorldTransform();
    const Vector2& position = world.position;
    const float rotation = world.rotation;
    const Vector2& scale = world.scale;
    auto [entry, added] = mRecords.try_emplace(object->GetIdentifier());
    CachedTransformRecord& record = entry->second;
    // A NaN never compares equal, so such a transform is simply made every time.
    if (!added && record.position == position && record.rotation == rotation && record.scale == scale &&
        record.pivotOffset == object->GetPivotOffset() && record.localBounds == object->GetBounds()) {
        return &record;
    }
    ++mBuildCount;
    record.position = position;
    record.rotation = rotation;
    record.scale = scale;
    record.localBounds = object->GetBounds();
    record.pivotOffset = object->GetPivotOffset();
    record.bounds = object->LocalToWorldSpace(record.localBounds);
    record.boxMin = record.bounds.points.empty() ? Vector2::ZERO : record.bounds.points.front();
    record.boxMax = record.boxMin;
    for (const Vector2& point : record.bounds.points) {
        record.boxMin = {std::min(record.boxMin.x, point.x), std::min(record.boxMin.y, point.y)};
        record.boxMax = {std::max(record.boxMax.x, point.x), std::max(record.boxMax.y, point.y)};
    }
    return &record;
}

bool GameObjectTransformCache::CachedTransformRecord::Contains(const Vector2& point) const
{
    if (point.x < boxMin.x || point.x > boxMax.x || point.y < boxMin.y || point.y > boxMax.y) {
        return false;
    }
    return bounds.PointInRegion(point);
}

} // namespace KS
