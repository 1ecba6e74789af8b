/*
 * Finds the nearest crossing of a segment with object bounds in one pass, keeping the best hit so
 * far. Cheap rejections come first: too few bounds points, position out of range, then the
 * segment's widened box. Only the survivors have their components searched for tags and their
 * polygon intersected. Distances stay squared throughout, since they are only compared with each
 * other.
 */
#include "actions/BoundsRaycast.h"

#include <algorithm>
#include <cmath>

#include "actions/SensingTag.h"
#include "components/TagComponent.h"
#include "core/Region.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using Record = GameObjectTransformCache::CachedTransformRecord;

// The segment's box, widened past the rounding of the crossing points, so a
// polygon whose box lies outside it cannot be crossed.
struct SegmentBox {
    Vector2 min;
    Vector2 max;

    SegmentBox(const Vector2& a, const Vector2& b)
    {
        const float reach = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
        // The margin grows with the coordinates, as float rounding does. From (0,0) to (99,0) the
        // reach is 99 and the margin 0.1, so the box spans y -0.1 to 0.1 instead of having no
        // height.
        const float margin = 1e-3f * (1.0f + reach);
        min = {std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin};
        max = {std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin};
    }
    bool Apart(const Record& record) const
    {
        return record.boxMax.x < min.x || record.boxMin.x > max.x || record.boxMax.y < min.y ||
               record.boxMin.y > max.y;
    }
};

} // namespace

bool BoundsRaycast::TagFilter::Passes(const GameObject& object) const
{
    const bool required = require != nullptr && !require->IsEmpty();
    const bool ignored = ignore != nullptr && !ignore->IsEmpty();
    if (!required && !ignored) {
        return true;
    }
    // An object may carry several tag components; the first one that matches either tag decides,
    // and later ones are not looked at. Within one component the required tag is tested before the
    // ignored one.
    for (const Handle<GameComponent>& component : object.GetComponentList()) {
        if (!component.Valid() || component->GetTypeIdentifier() != TagComponent::kTypeIdentifier) {
            continue;
        }
        const TagComponent& tag = *static_cast<const TagComponent*>(component.Get());
        // The stored comparable texts decide even when empty.
        if (require != nullptr && require->Exists() && tag.TagsMatch(require->comparable)) {
            return true;
        }
        if (ignore != nullptr && ignore->Exists() && tag.TagsMatch(ignore->comparable)) {
            return false;
        }
    }
    return !required;
}

bool BoundsRaycast::Cast(int32_t pool, const Handle<GameObject>& from, const Vector2& p0, const Vector2& p1,
                         const TagFilter& filter, Handle<GameObject>& hitObject, Vector2& hitPoint)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    if (!scene.Valid()) {
        return false;
    }
    GameObjectTransformCache& cache = scene->GetTransformCache();
    const SegmentBox box(p0, p1);
    // From (0,0) to (3,4) this is 25, so an object positioned at (6,0), squared distance 36, is
    // skipped even if its bounds reach the segment.
    const float range = (p1 - p0).LengthSquared();
    const Handle<GameObject>* best = nullptr;  // into the scene's set, which the pass leaves alone
    float bestDistance = 0.0f;
    Vector2 bestPoint;
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        // Fewer than two points form no edge to cross.
        if (object.Equal(from) || object->GetBounds().points.size() < 2) {
            continue;
        }
        // The object's position decides the range, not its bounds; the record
        // holds it, checked against the object's world transform.
        const Record* record = cache.GetCachedTransform(object);
        if (record == nullptr || (record->position - p0).LengthSquared() > range || box.Apart(*record) ||
            !filter.Passes(*object)) {
            continue;
        }
        Vector2 crossing;
        if (!record->bounds.IntersectsLineSegment(p0, p1, crossing)) {
            continue;
        }
        const float distance = (crossing - p0).LengthSquared();
        // The null test lets the first crossing in; after that the strict comparison keeps the
        // earlier object on a tie.
        if (best == nullptr || distance < bestDistance) {
            best = &object;
            bestDistance = distance;
            bestPoint = crossing;
        }
    }
    if (best == nullptr) {
        return false;
    }
    hitObject = *best;
    hitPoint = bestPoint;
    return true;
}

} // namespace KS
