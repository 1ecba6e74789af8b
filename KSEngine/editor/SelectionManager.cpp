#include "editor/SelectionManager.h"

#include <algorithm>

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
    if (object.Valid()) {
        mSelection.push_back(object);
    }
}

} // namespace KS
