/*
 * Tests whether the world-space outlines of objects overlap, for a single pair or for one object
 * against the tagged objects of the current scene. Each scene-based query builds a probe that
 * looks up the first object's cached transform once, then passes candidates to it. The probe
 * rejects by bounding box before it intersects polygons, and the searches order their own filters
 * so that this test runs last.
 */
#include "actions/ObjectOverlap.h"

#include "actions/SensingTag.h"
#include "components/TagComponent.h"
#include "core/Region.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using Record = GameObjectTransformCache::CachedTransformRecord;

// The comparisons are strict, so boxes that only touch are not apart: with a.boxMax.x and
// b.boxMin.x both 5, the pair goes on to the polygon test.
bool BoxesApart(const Record& a, const Record& b)
{
    return a.boxMax.x < b.boxMin.x || b.boxMax.x < a.boxMin.x || a.boxMax.y < b.boxMin.y || b.boxMax.y < a.boxMin.y;
}

bool CarriesTag(const GameObject& object)
{
    for (const Handle<GameComponent>& component : object.GetComponentList()) {
        if (component.Valid() && component->GetTypeIdentifier() == TagComponent::kTypeIdentifier) {
            return true;
        }
    }
    return false;
}

// The one object a search tests every candidate against, its world bounds
// taken once for the whole pass.
class OverlapProbe {
public:
    // The scene must be valid. mCache has to stay declared before mRecord, whose initialiser reads
    // it. A missing, disabled or outline-less object leaves the record null.
    OverlapProbe(const Handle<GameObject>& object, const Handle<Scene>& scene)
        : mCache(scene->GetTransformCache()),
          mRecord(object.Valid() && object->GetEnabled() && !object->GetBounds().points.empty()
                      ? mCache.GetCachedTransform(object)
                      : nullptr)
    {
    }
    bool Usable() const { return mRecord != nullptr; }
    // Call only after Usable has returned true, because mRecord is dereferenced unchecked; the
    // candidate must be valid too.
    bool Overlaps(const Handle<GameObject>& candidate) const
    {
        if (candidate->GetBounds().points.empty() || !candidate->GetEnabled()) {
            return false;
        }
        // Polygons whose boxes are apart can neither hold each other's points nor cross.
        const Record* other = mCache.GetCachedTransform(candidate);
        return other != nullptr && !BoxesApart(*mRecord, *other) && mRecord->bounds.Intersects(other->bounds);
    }

private:
    GameObjectTransformCache& mCache;
    const Record* mRecord;  // the cache's nodes stay put, and an unmoved object's record is not remade
};

} // namespace

bool ObjectOverlap::Check(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    if (!a.Valid() || !b.Valid()) {
        return false;
    }
    const Handle<Scene> scene = a->GetScene();
    if (!scene.Valid()) {
        // Without a scene there is no transform cache, so both outlines are converted to world
        // space directly.
        return a->GetEnabled() && b->GetEnabled() &&
               a->LocalToWorldSpace(a->GetBounds()).Intersects(b->LocalToWorldSpace(b->GetBounds()));
    }
    const OverlapProbe probe(a, scene);
    return probe.Usable() && probe.Overlaps(b);
}

Handle<GameObject> ObjectOverlap::FindFirstTagged(int32_t pool, const Handle<GameObject>& object,
                                                  const SensingTag& tag)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    const OverlapProbe probe(object, scene);
    if (!probe.Usable()) {
        return Handle<GameObject>();
    }
    // The scene's object order decides: the first match is returned, not the nearest or topmost.
    for (const Handle<GameObject>& candidate : scene->GetObjects()) {
        if (tag.MatchesAnyComponent(*candidate) && probe.Overlaps(candidate)) {
            return candidate;
        }
    }
    return Handle<GameObject>();
}

Handle<GameObject> ObjectOverlap::FindTopmostTaggedBelow(int32_t pool, const Handle<GameObject>& object,
                                                         const SensingTag* tag)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    const OverlapProbe probe(object, scene);
    if (!probe.Usable()) {
        return Handle<GameObject>();
    }
    const int32_t layer = object->GetLayer();
    Handle<GameObject> best;
    int64_t bestKey = 0;
    for (const Handle<GameObject>& candidate : scene->GetObjects()) {
        // Candidates must lie on a strictly lower layer and carry a tag component, even when no
        // particular tag is asked for.
        if (candidate->GetLayer() >= layer || !CarriesTag(*candidate)) {
            continue;
        }
        // Ranking uses the effective layer, while the filter above compares plain layers. For
        // overlapping matches with keys 3, 7, 7 and 5, the first 7 wins, since a tie keeps the
        // earlier object. The initial bestKey is not compared until something is found, so
        // negative keys can win as well.
        const int64_t key = Scene::GetEffectiveLayer(*candidate);
        // Only a higher key can take the place of the one found: the costly tests come last.
        if (best.Valid() && key <= bestKey) {
            continue;
        }
        if ((tag == nullptr || tag->MatchesAnyComponent(*candidate)) && probe.Overlaps(candidate)) {
            best = candidate;
            bestKey = key;
        }
    }
    return best;
}

} // namespace KS
