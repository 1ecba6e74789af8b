/*
 * Answers questions about game objects, the current scene, the project and the reference monitor
 * for code that knows only the GameObjectAccess interface. Install hands the instance to that
 * interface. Lookups in the scene, monitor and project start from the RootServices passed in,
 * while the object getters forward to the object itself. A missing root, service or object gives a
 * null handle or 0, so callers test the result.
 */
#include "scene/SceneObjectAccess.h"

#include "project/Project.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void SceneObjectAccess::Install()
{
    // Built on the first call only and never deleted, so it stays usable while static objects are
    // destroyed.
    static const SceneObjectAccess* sInstance = new SceneObjectAccess();
    GameObjectAccess::Install(sInstance);
}

Handle<GameObject> SceneObjectAccess::FindInCurrentScene(const RootServices& root, uint64_t identifier) const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    return scene.Valid() ? scene->FindObjectByIdentifier(identifier) : Handle<GameObject>();
}

// The reference goes to the top monitor of the stack alone; without a monitor it is registered
// nowhere.
void SceneObjectAccess::MonitorReference(const RootServices& root, const Handle<GameObjectReference>& reference) const
{
    if (root.Valid() && root.Get<SceneManager>().Valid()) {
        Handle<ReferenceMonitor> monitor = root.Get<SceneManager>()->GetReferenceMonitor();
        if (monitor.Valid()) {
            monitor->RegisterReference(reference);
        }
    }
}

Handle<StringObject> SceneObjectAccess::GetChannelName(const RootServices& root, int32_t channel) const
{
    if (!root.Valid() || !root.Get<Project>().Valid()) {
        return Handle<StringObject>();
    }
    return root.Get<Project>()->GetChannelName(channel);
}

// Returns a reference, so the fallback is the shared None handle: a temporary one would be gone
// before the caller read it.
const Handle<GameObject>& SceneObjectAccess::GetParent(const Handle<GameObject>& object) const
{
    return object.Valid() ? object->GetParent() : None<GameObject>();
}

uint64_t SceneObjectAccess::GetIdentifier(const Handle<GameObject>& object) const
{
    return object.Valid() ? object->GetIdentifier() : 0;
}

const Handle<StringObject>& SceneObjectAccess::GetName(const Handle<GameObject>& object) const
{
    return object.Valid() ? object->GetName() : None<StringObject>();
}

const Handle<VariableDatabase>& SceneObjectAccess::GetVariables(const Handle<GameObject>& object) const
{
    return object.Valid() ? object->GetVariables() : None<VariableDatabase>();
}

const Handle<ListDatabase>& SceneObjectAccess::GetLists(const Handle<GameObject>& object) const
{
    return object.Valid() ? object->GetLists() : None<ListDatabase>();
}

// The caller may hold an object of another type; the cast then gives null and the answer is 0.
uint64_t SceneObjectAccess::GetIdentifierOf(const Object& object) const
{
    const GameObject* gameObject = dynamic_cast<const GameObject*>(&object);
    return gameObject != nullptr ? gameObject->GetIdentifier() : 0;
}

} // namespace KS
