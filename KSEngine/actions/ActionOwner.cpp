/*
 * Resolves the owner identifier of an action to an object in its pool's current scene, and gives
 * messages a printable name even when there is no object.
 */
#include "actions/ActionOwner.h"

#include "actions/Action.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

Handle<GameObject> FindOwnerObject(const Action& action)
{
    // An identifier of 0 means no owner and skips the scene lookup.
    const uint64_t owner = action.GetOwnerObjectID();
    const Handle<Scene> scene = owner != 0 ? SceneManager::GetCurrentSceneOfPool(action.GetPool()) : Handle<Scene>();
    return scene.Valid() ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
}

const char* GetOwnerObjectName(const Handle<GameObject>& owner)
{
    return owner.Valid() && owner->GetName().Valid() ? owner->GetName()->CString() : "????";
}

} // namespace KS
