#include "api/CommandContext.h"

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

void ResolveAllInScene(const uint64_t* ids, size_t count, const Handle<Scene>& scene,
                       const std::function<void(Handle<GameObject>&&)>& take)
{
    if (ids == nullptr || !scene.Valid()) {
        return;
    }
    const uint64_t sceneID = scene->GetUniqueID();
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    // A handle made under the mutex holds its object before a last release
    // elsewhere can clear the slot, as AcquireObject's reference does.
    ScopedObjectMutex lock(tracker->GetMutex());
    for (size_t i = 0; i < count; ++i) {
        const int32_t slot = ObjectTracker::SlotOf(ids[i]);
        const int32_t pool = ObjectTracker::PoolOf(ids[i]);
        if (!tracker->IsValidLocked(slot, pool)) {
            continue;
        }
        GameObject* object = dynamic_cast<GameObject*>(tracker->GetObjectLocked(slot, pool));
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
