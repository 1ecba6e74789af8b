#include "api/ComponentFieldCommands.h"

#include <string>

#include "api/CommandContext.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "core/TypeMap.h"
#include "core/TypeRegistry.h"
#include "editor/OwnedFields.h"
#include "editor/UndoChangeFields.h"
#include "editor/UndoManager.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace {

using KS::FieldInstance;
using KS::GameComponent;
using KS::GameObject;
using KS::Handle;
using KS::OwnedFields;
using KS::StructDescription;
using KS::UndoChangeFields;

// The label of the step an edit of these cells gets: null when the
// description is null or nothing is marked, "Object" for several marked cells,
// else the one marked field's label (null for a hidden field).
const char* CheckFieldsForUndo(const StructDescription* description, const FieldInstance* fields)
{
    if (description == nullptr) {
        return nullptr;
    }
    int32_t index = -1;
    bool several = false;
    KS::FindModifiedField(fields, description->fieldCount, index, several);
    if (index < 0) {
        return nullptr;
    }
    return several ? "Object" : description->fields[index].label;
}

// The component's present values, taken from a duplicate so the cells the
// caller is editing (often the component's own) are left as they are.
OwnedFields PresentValues(const GameObject& object, int32_t index, const StructDescription* description)
{
    FieldInstance* present = object.GetComponentFields(index, true);
    OwnedFields copy = OwnedFields::Copy(present, description);
    KS::DestroyFields(present, description);
    return copy;
}

// Opens or extends the component's field step; false when the copies could
// not be made, so the edit is not applied without one.
bool Record(KS::UndoManager& undo, const GameObject& object, int32_t index, const StructDescription* description,
            const FieldInstance* fields, const char* label)
{
    OwnedFields after = OwnedFields::Copy(fields, description);
    if (after.Empty()) {
        return false;
    }
    const Handle<GameComponent>& component = object.GetComponentList()[size_t(index)];
    const uint64_t key = component->GetUniqueID();
    if (Handle<UndoChangeFields> open = undo.GetOpenCheckpoint<UndoChangeFields>(key, UndoChangeFields::kAccumulationKind);
        open.Valid()) {
        open->SetAfter(std::move(after));
        return true;
    }
    OwnedFields before = PresentValues(object, index, description);
    Handle<UndoChangeFields> step =
        KS::UndoManager::CreateCheckpoint<UndoChangeFields>((std::string("Change ") + label).c_str(), undo.GetPool());
    if (before.Empty() || !step.Valid()) {
        return false;
    }
    step->SetComponent(component);
    step->SetBefore(std::move(before));
    step->SetAfter(std::move(after));
    undo.SetAccumulatingCheckpoint(step, key, UndoChangeFields::kAccumulationKind);
    return true;
}

} // namespace

extern "C" {

const StructDescription* GetComponentDescription(uint64_t objectID, int index)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() ? object->GetComponentDescription(index) : nullptr;
}

const StructDescription* GetComponentDescriptionByType(int32_t type)
{
    // Only a menu's component type: other registered types (actions, assets)
    // are never made here and read as components.
    if (!KS::TypeRegistry<GameComponent>::IsRegistered(type)) {
        return nullptr;
    }
    Handle<KS::Object> made(KS::TypeMap::CreateByType(type, KS::RootServices::Current().GetPool()));
    const auto* component = dynamic_cast<const GameComponent*>(made.Get());
    return component != nullptr ? component->Describe() : nullptr;
}

FieldInstance* GetComponentFields(uint64_t objectID, int index)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() ? object->GetComponentFields(index, false) : nullptr;
}

void UpdateComponentFields(uint64_t objectID, int index, FieldInstance* fields)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    const StructDescription* description = object.Valid() ? object->GetComponentDescription(index) : nullptr;
    if (fields == nullptr || description == nullptr) {
        return;
    }
    // Another component's cells would be read, and their flags cleared, past their end.
    if (!KS::CheckFieldIntegrity(description, fields)) {
        KS_ERROR("Field cells handed to component %d of object %llu are not \"%s\" cells; nothing changed", index,
                 static_cast<unsigned long long>(objectID), description->name != nullptr ? description->name : "");
        return;
    }
    const char* label = CheckFieldsForUndo(description, fields);
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    if (label != nullptr && undo.Valid() && !Record(*undo, *object, index, description, fields, label)) {
        KS_ERROR("No memory to record the edit of \"%s\"; nothing changed", label);
        return;
    }
    object->UpdateComponentFields(fields, index);
}

TypeRegistryList GetComponentNames(void)
{
    const KS::TypeList list = KS::TypeRegistry<GameComponent>::GetList();
    return TypeRegistryList{list.names, list.types, list.count};
}

bool IsValidComponentType(int32_t type)
{
    return KS::TypeRegistry<GameComponent>::IsRegistered(type);
}

} // extern "C"
