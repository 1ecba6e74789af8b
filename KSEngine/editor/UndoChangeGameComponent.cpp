#include "editor/UndoChangeGameComponent.h"

#include "editor/UndoCreateDeleteObject.h"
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
    if (mCreated.Valid()) {
        mCreated->Undo();
    }
    Apply(mOperation == kRemoved);
}

void UndoChangeGameComponent::Redo()
{
    Apply(mOperation != kRemoved);
    if (mCreated.Valid()) {
        mCreated->Redo();
    }
}

void UndoChangeGameComponent::Apply(bool insert) const
{
    const auto applies = [](const ChangeRecord& record) {
        return record.object.Valid() && record.component.Valid();
    };
    if (insert) {
        for (auto record = mRecords.rbegin(); record != mRecords.rend(); ++record) {
            if (applies(*record)) {
                record->object->InsertComponent(record->component, record->componentIndex);
            }
        }
        return;
    }
    for (const ChangeRecord& record : mRecords) {
        if (applies(record)) {
            record.object->DestroyComponent(record.componentIndex);
        }
    }
}

} // namespace KS
