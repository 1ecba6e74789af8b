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

} // namespace

bool ObjectOverlap::Check(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    if (!a.Valid() || !b.Valid() || !a->GetEnabled() || !b->GetEnabled()) {
        return false;
    }
    if (a->GetBounds().points.empty() || b->GetBounds().points.empty()) {
        return false;
    }
    const Handle<Scene> scene = a->GetScene();
    if (!scene.Valid()) {
        return a->LocalToWorldSpace(a->GetBounds()).Intersects(b->LocalToWorldSpace(b->GetBounds()));
    }
    GameObjectTransformCache& cache = scene->GetTransformCache();
    const Record* first = cache.GetCachedTransform(a);
    const Record* second = cache.GetCachedTransform(b);
    // Polygons whose boxes are apart can neither hold each other's points nor cross.
    return first != nullptr && second != nullptr && !BoxesApart(*first, *second) &&
           first->bounds.Intersects(second->bounds);
}

Handle<GameObject> ObjectOverlap::FindFirstTagged(int32_t pool, const Handle<GameObject>& object,
                                                  const SensingTag& tag)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    if (!scene.Valid() || !object.Valid()) {
        return Handle<GameObject>();
    }
    for (const Handle<GameObject>& candidate : scene->GetObjects()) {
        if (tag.MatchesAnyComponent(*candidate) && Check(object, candidate)) {
            return candidate;
        }
    }
    return Handle<GameObject>();
}

Handle<GameObject> ObjectOverlap::FindTopmostTaggedBelow(int32_t pool, const Handle<GameObject>& object,
                                                         const SensingTag* tag)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    if (!scene.Valid() || !object.Valid()) {
        return Handle<GameObject>();
    }
    const int32_t layer = object->GetLayer();
    Handle<GameObject> best;
    int64_t bestKey = 0;
    for (const Handle<GameObject>& candidate : scene->GetObjects()) {
        if (candidate->GetLayer() >= layer || !CarriesTag(*candidate)) {
            continue;
        }
        const int64_t key = Scene::GetEffectiveLayer(*candidate);
        // Only a higher key can take the place of the one found: the costly tests come last.
        if (best.Valid() && key <= bestKey) {
            continue;
        }
        if ((tag == nullptr || tag->MatchesAnyComponent(*candidate)) && Check(object, candidate)) {
            best = candidate;
            bestKey = key;
        }
    }
    return best;
}

} // namespace KS
