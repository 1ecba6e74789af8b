#include "api/CommandContext.h"

#include <typeinfo>

#include "app/AppRoot.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/UndoManager.h"
#include "online/AnalyticsManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS::Command {

Handle<GameObject> ResolveInScene(uint64_t objectID, const Handle<Scene>& scene)
{
    Handle<GameObject> object = Resolve<GameObject>(objectID);
    return object.Valid() && scene.Valid() && object->GetSceneIdentifier() == scene->GetUniqueID()
               ? object
               : Handle<GameObject>();
}

namespace {

// How many ids ahead a walk asks for an object's line, and half that for its scene's id.
constexpr size_t kResolveAhead = 16;

// The live object in the id's slot, else null; the caller holds the tracker's mutex.
Object* ObjectLocked(const ObjectTracker& tracker, uint64_t id)
{
    const int32_t slot = ObjectTracker::SlotOf(id);
    const int32_t pool = ObjectTracker::PoolOf(id);
    return tracker.IsValidLocked(slot, pool) ? tracker.GetObjectLocked(slot, pool) : nullptr;
}

// The same when it is a game object.
GameObject* GameObjectLocked(const ObjectTracker& tracker, uint64_t id)
{
    // A test of the type, not a cast's walk of the hierarchy: GameObject is final.
    Object* object = ObjectLocked(tracker, id);
    return object != nullptr && typeid(*object) == typeid(GameObject) ? static_cast<GameObject*>(object) : nullptr;
}

} // namespace

void ResolveAllInScene(const uint64_t* ids, size_t count, const Handle<Scene>& scene,
                       const std::function<void(Handle<GameObject>&&)>& take,
                       const std::function<void(uint64_t)>& ahead)
{
    if (ids == nullptr || !scene.Valid()) {
        return;
    }
    const uint64_t sceneID = scene->GetUniqueID();
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    // A handle made under the mutex holds its object before a last release
    // elsewhere can clear the slot, as AcquireObject's reference does.
    ScopedObjectMutex lock(tracker->GetMutex());
    // Each take counts a reference, an atomic write that lets no later read
    // start before it: the reads of the ids ahead are asked for here instead.
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 * kResolveAhead < count) {
            tracker->PrefetchSlot(ids[i + 2 * kResolveAhead]);
        }
        if (i + kResolveAhead < count) {
            if (const Object* next = ObjectLocked(*tracker, ids[i + kResolveAhead]); next != nullptr) {
                __builtin_prefetch(next);
            }
            if (ahead) {
                ahead(ids[i + kResolveAhead]);
            }
        }
        if (i + kResolveAhead / 2 < count) {
            if (const GameObject* soon = GameObjectLocked(*tracker, ids[i + kResolveAhead / 2]); soon != nullptr) {
                soon->PrefetchSceneIdentifier();
            }
        }
        GameObject* object = GameObjectLocked(*tracker, ids[i]);
        if (object != nullptr && object->GetUniqueID() == ids[i] && object->GetSceneIdentifier() == sceneID) {
            take(Handle<GameObject>(object));
        }
    }
}

Handle<UndoManager> UndoStack()
{
    RootServices root = RootServices::Current();
    return root.IsEditor() ? root.Get<UndoManager>() : Handle<UndoManager>();
}

RootServices EditorServices()
{
    if (RootServices current = RootServices::Current(); current.IsEditor()) {
        return current;
    }
    Handle<AppRoot> root = GetEditorRoot(false);
    return RootServices(root.Valid() ? root->GetPool() : -1);
}

Handle<Editor> CurrentEditor()
{
    RootServices root = RootServices::Current();
    return root.IsEditor() ? root.Get<Editor>() : Handle<Editor>();
}

Handle<Editor> EditorRootEditor()
{
    return EditorServices().Get<Editor>();
}

void Event(const char* name)
{
    LogEventEditorOnly(name);
}

void EventInt(const char* name, int32_t value)
{
    if (Handle<AnalyticsManager> analytics = UsageEventGate(); analytics.Valid()) {
        analytics->LogEventInt(name, value, true);
    }
}

void DeferredEvent(const char* name)
{
    if (Handle<AnalyticsManager> analytics = UsageEventGate(); analytics.Valid()) {
        analytics->LogEventDeferred(name);
    }
}

void FlushDeferredEvents()
{
    if (Handle<AnalyticsManager> analytics = RootServices::Current().Get<AnalyticsManager>(); analytics.Valid()) {
        analytics->FlushDeferredEvents();
    }
}

} // namespace KS::Command
