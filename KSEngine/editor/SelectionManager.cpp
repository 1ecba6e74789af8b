#include "editor/SelectionManager.h"

#include <algorithm>

#include "core/RootServices.h"
#include "scene/GameObject.h"

namespace KS {

void SelectionManager::Shutdown()
{
    mSelection.clear();
}

bool SelectionManager::IsSelected(const Handle<GameObject>& object) const
{
    if (!object.Valid()) {
        return false;
    }
    return std::any_of(mSelection.begin(), mSelection.end(),
                       [&object](const Handle<GameObject>& selected) { return selected.Equal(object); });
}

void SelectionManager::SetSelection(const Handle<GameObject>& object)
{
    mSelection.clear();
    ++mSignature;
    mDragging = false;
    if (object.Valid()) {
        mSelection.push_back(object);
    }
}

Handle<GameObject> SelectionManager::GetSelected(int32_t index) const
{
    return index >= 0 && index < GetSelectedCount() ? mSelection[size_t(index)] : Handle<GameObject>();
}

void SelectionManager::FollowReplacedObject(const Handle<GameObject>& oldObject, const Handle<GameObject>& newObject)
{
    if (!oldObject.Valid()) {
        return;
    }
    Handle<SelectionManager> selection = RootServices::Of<SelectionManager>(oldObject->GetPool());
    if (selection.Valid() && selection->IsSelected(oldObject)) {
        selection->SetSelection(newObject);
    }
}

} // namespace KS
