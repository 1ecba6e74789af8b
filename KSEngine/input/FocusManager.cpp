#include "input/FocusManager.h"

#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void FocusManager::Init()
{
    mFocused = 0;
}

void FocusManager::SetFocus(const Handle<GameObject>& object)
{
    mFocused = object.Valid() ? object->GetIdentifier() : 0;
}

Handle<GameObject> FocusManager::GetFocusedObject() const
{
    if (mFocused == 0) {
        return Handle<GameObject>();
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    return scene.Valid() ? scene->FindObjectByIdentifier(mFocused) : Handle<GameObject>();
}

bool FocusManager::HasFocus(const Handle<GameObject>& object) const
{
    return object.Valid() && HasFocusIdentifier(object->GetIdentifier());
}

} // namespace KS
