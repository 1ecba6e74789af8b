#include "components/MouseTargetFinder.h"

#include <algorithm>

#include "components/ButtonComponent.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "core/RootServices.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

namespace {

constexpr int32_t kMouseTypes[] = {ClickableComponent::kTypeIdentifier, DraggableComponent::kTypeIdentifier,
                                   ButtonComponent::kTypeIdentifier};

// Whether a hit at layer beats the best one: a higher layer, or the same
// layer and earlier in the scene's order (ascending unique id).
bool Beats(const GameObject& object, int64_t layer, const GameObject* best, int64_t bestLayer)
{
    if (best == nullptr || layer > bestLayer) {
        return true;
    }
    return layer == bestLayer && object.GetUniqueID() < best->GetUniqueID();
}

// How many entries ahead the walk asks for an object's fields.
constexpr size_t kPrefetchDistance = 8;

// The fields the walk reads of an object, asked for ahead of their use.
void Prefetch(const GameObject* object)
{
    if (object != nullptr) {
        __builtin_prefetch(&object->GetBounds());
        // The transform and the pivot: the object's first two lines.
        const char* first = reinterpret_cast<const char*>(object);
        for (size_t offset = 0; offset < GameObject::kTransformBytes; offset += 64) {
            __builtin_prefetch(first + offset);
        }
    }
}

bool InBox(const Vector2& point, const Vector2& minimum, const Vector2& maximum)
{
    return point.x >= minimum.x && point.x <= maximum.x && point.y >= minimum.y && point.y <= maximum.y;
}

} // namespace

Handle<GameObject> MouseTargetFinder::Find(const Scene& scene, const Vector2& point, const InputManager* input)
{
    const int32_t frame = RootServices::FrameNumberOf(scene.GetPool());
    GameObject* best = nullptr;
    int64_t bestLayer = 0;
    for (size_t type = 0; type < kTypeCount; ++type) {
        Consider(scene, type, frame, point, input, best, bestLayer);
    }
    return best != nullptr ? Handle<GameObject>(best) : Handle<GameObject>();
}

void MouseTargetFinder::Refresh(const GameObject& object, uint64_t uniqueID, int32_t frame, Record& record,
                                Region& bounds)
{
    const GameObject::WorldTransform world = object.GetWorldTransform();
    // A frame counter that went back (a new time manager) trusts no stamp.
    if (record.uniqueID == uniqueID && frame >= record.builtFrame && object.GetBoundsChangeFrame() < record.builtFrame &&
        record.position == world.position && record.rotation == world.rotation && record.scale == world.scale &&
        record.pivotOffset == object.GetPivotOffset()) {
        return;
    }
    record.uniqueID = uniqueID;
    record.builtFrame = frame;
    record.position = world.position;
    record.rotation = world.rotation;
    record.scale = world.scale;
    record.pivotOffset = object.GetPivotOffset();
    bounds = object.LocalToWorldSpace(object.GetBounds());
    bounds.GetExtents(record.boxMin, record.boxMax);
}

void MouseTargetFinder::Consider(const Scene& scene, size_t typeIndex, int32_t frame, const Vector2& point,
                                 const InputManager* input, GameObject*& best, int64_t& bestLayer)
{
    const Scene::ProcessorList* processors = scene.GetProcessorsForType(kMouseTypes[typeIndex]);
    if (processors == nullptr || processors->empty() || !processors->front().Valid()) {
        return;
    }
    const std::vector<ComponentProcessor::Entry>& entries = processors->front()->GetEntries();
    TypeCache& cache = mCaches[typeIndex];
    cache.records.resize(entries.size());
    cache.bounds.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The walk waits on memory, not on arithmetic: ask for the objects
        // a few entries ahead while this one is tested.
        if (i + kPrefetchDistance < entries.size()) {
            Prefetch(entries[i + kPrefetchDistance].object.Get());
        }
        GameObject* object = entries[i].object.Get();
        if (object == nullptr || object->GetBounds().points.empty() || !object->GetEnabled()) {
            continue;
        }
        Record& record = cache.records[i];
        Refresh(*object, entries[i].object.GetUniqueID(), frame, record, cache.bounds[i]);
        if (!InBox(point, record.boxMin, record.boxMax) || !cache.bounds[i].PointInRegion(point)) {
            continue;
        }
        if (input != nullptr && !input->CanObjectReceiveMouseEvents(object->GetIdentifier())) {
            continue;
        }
        const int64_t layer = Scene::GetEffectiveLayer(*object);
        if (Beats(*object, layer, best, bestLayer)) {
            best = object;
            bestLayer = layer;
        }
    }
}

} // namespace KS
