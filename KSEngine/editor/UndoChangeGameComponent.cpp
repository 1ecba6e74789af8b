#include "editor/UndoChangeGameComponent.h"

#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace KS {

void UndoChangeGameComponent::AddObject(const Handle<GameObject>& object, int32_t componentIndex)
{
    Handle<GameComponent> component;
    if (object.Valid() && componentIndex >= 0 && componentIndex < object->GetComponentCount()) {
        component = object->GetComponentList()[size_t(componentIndex)];
    }
    mRecords.push_back(ChangeRecord{object, componentIndex, component});
}

void UndoChangeGameComponent::Undo()
{
    Apply(mOperation == kRemoved);
}

void UndoChangeGameComponent::Redo()
{
    Apply(mOperation != kRemoved);
}

void UndoChangeGameComponent::Apply(bool insert) const
{
    for (const ChangeRecord& record : mRecords) {
        if (!record.object.Valid() || !record.component.Valid()) {
            continue;
        }
        if (insert) {
            record.object->InsertComponent(record.component, record.componentIndex);
        } else {
            record.object->DestroyComponent(record.componentIndex);
        }
    }
}

} // namespace KS
