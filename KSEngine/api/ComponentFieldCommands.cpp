/*
 * Reads and edits any component through its array of field cells, with no code for a particular
 * type. A caller fetches the description and the cells, changes cells, and hands them to
 * UpdateComponentFields, which checks that they fit the component, records the old state and
 * applies the edit. Edits with no label or no undo stack are applied directly. Types are checked
 * against the component registry, and objects are resolved by id on every call.
 */
#include "api/ComponentFieldCommands.h"

#include <string>

#include "api/CommandContext.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "core/TypeMap.h"
#include "core/TypeRegistry.h"
#include "editor/KeptReferenceValues.h"
#include "editor/TextBoxKeyLine.h"
#include "editor/UndoChangeFields.h"
#include "editor/UndoManager.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace {

using KS::FieldInstance;
using KS::GameComponent;
using KS::GameObject;
using KS::Handle;
using KS::StructDescription;
using KS::UndoChangeFields;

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
    // An instance is made only to be asked for its description. The description is static data of
    // the type, so the pointer may be returned although the instance is not kept.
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
    const char* label = UndoChangeFields::EditLabel(description, fields);
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    // With nothing to record, no step comes between the caller's cells and the update, so they are
    // applied as they are, without a copy.
    if (label == nullptr || !undo.Valid()) {
        object->UpdateComponentFields(fields, index);
        return;
    }
    // Recording reads the component's present cells, which may free texts the
    // caller's cells borrow from it: the edit is applied from a copy of its own.
    KS::OwnedFields edit = KS::OwnedFields::Copy(fields, description, KS::OwnedFields::References::kIDs,
                                                 KS::OwnedFields::Marks::kKept);
    // The index is in range here, because GetComponentDescription returned a description for it.
    const Handle<GameComponent>& component = object->GetComponentList()[size_t(index)];
    // The copy and the record must both succeed before the component is touched, so running out of
    // memory leaves it as it was.
    if (edit.Empty() || !UndoChangeFields::RecordEdit(*undo, component.Get(), fields, label,
                                                      KS::OwnedFields::References::kIDs, object)) {
        KS_ERROR("No memory to record the edit of \"%s\"; nothing changed", label);
        return;
    }
    // These two stand on both sides of the update: made before it, attached to the undo step after
    // it. Made later, they would start from the already changed component.
    const KS::TextBoxKeyLine line(component);
    const KS::KeptReferenceValues references;
    object->UpdateComponentFields(const_cast<FieldInstance*>(edit.Cells()), index);
    line.AttachChange(*undo);
    references.AttachChange(*undo);
    // The update ran on the copy, so the caller's cells still carry their marks; left set, they
    // would count as edited again at the next call.
    KS::ClearModified(fields, description->fieldCount);
    UndoChangeFields::DeriveFromFields(*object);
}

TypeRegistryList GetComponentNames(void)
{
    const KS::TypeList list = KS::TypeRegistry<GameComponent>::GetList();
    return TypeRegistryList{list.names, list.types, list.count};
}

// AddComponentByType makes the same test, so a type refused here adds nothing there.
bool IsValidComponentType(int32_t type)
{
    return KS::TypeRegistry<GameComponent>::IsRegistered(type);
}

} // extern "C"
