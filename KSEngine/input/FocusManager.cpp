/*
 * Stores keyboard focus as a bare identifier and turns it back into an object by a scene lookup in
 * each GetFocusedObject call, while HasFocus compares identifiers without looking at the scene.
 */
#include "input/FocusManager.h"

#include "core/RootServices.h"
#include "data/GameObjectAccess.h"

namespace KS {

void FocusManager::Init()
{
    mFocused = 0;
}

void FocusManager::SetFocus(const Handle<GameObject>& object)
{
    mFocused = GameObjectAccess::Get().GetIdentifier(object);
}

Handle<GameObject> FocusManager::GetFocusedObject() const
{
    if (mFocused == 0) {
        return Handle<GameObject>();
    }
    return GameObjectAccess::Get().FindInCurrentScene(RootServices(GetPool()), mFocused);
}

bool FocusManager::HasFocus(const Handle<GameObject>& object) const
{
    return HasFocusIdentifier(GameObjectAccess::Get().GetIdentifier(object));
}

} // namespace KS
