#include "scene/GameObjectTransformCache.h"

#include "scene/GameObject.h"

namespace KS {

const GameObjectTransformCache::CachedTransformRecord* GameObjectTransformCache::GetCachedTransform(
    const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return nullptr;
    }
    const Vector2 position = object->GetPosition();
    const float rotation = object->GetRotation();
    const Vector2 scale = object->GetScale();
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
    return &record;
}

} // namespace KS
