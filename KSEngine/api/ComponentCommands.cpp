/*
 * Adds, pastes, copies and deletes components for the editor and keeps each change undoable. The
 * commands that add to the selection go through AddToSelected, which opens one step, walks the
 * selected objects and lets a callback append components and record them by index. Commands for a
 * single object resolve its id first and return when it names nothing. An addition to an existing
 * object pushes its step, inserts, then records the index; a deletion records first, while the
 * component is still listed, and destroys afterwards. No state is kept here: selection, undo
 * manager and clipboard are looked up from the current root on every call.
 */
#include "api/ComponentCommands.h"

#include <string>

#include "actions/ActionLibraryComponent.h"
#include "actions/DialogFlowComponent.h"
#include "actions/EventComponent.h"
#include "api/CommandContext.h"
#include "api/ConstructionCommands.h"
#include "components/AnimationComponent.h"
#include "components/CameraComponent.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "components/FocusableComponent.h"
#include "components/FollowPathComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/NetworkComponent.h"
#include "components/NotesComponent.h"
#include "components/OutlineComponent.h"
#include "components/ParticleComponent.h"
#include "components/PathComponent.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/RenderEffectComponent.h"
#include "components/TagComponent.h"
#include "components/TimeScaleComponent.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "core/StructDescription.h"
#include "core/TypeMap.h"
#include "core/TypeRegistry.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoChangeGameComponent.h"
#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace {

using KS::GameComponent;
using KS::GameObject;
using KS::Handle;
using KS::RootServices;
using KS::UndoChangeGameComponent;
using KS::UndoManager;

using Step = Handle<UndoChangeGameComponent>;

// An add step of the current root's pool, pushed at once when the root keeps
// undo, so its records go in after the push; a running game's root has no
// undo manager and the step is dropped when the command ends.
Step SetupUndoForNewComponent(const char* name)
{
    RootServices root = RootServices::Current();
    // A step that can't be made is handed on as an invalid handle, not treated as a failure:
    // Record tests for it, so the component is still added, only without undo.
    Step step = UndoManager::CreateCheckpoint<UndoChangeGameComponent>(name, root.GetPool());
    if (!step.Valid()) {
        return step;
    }
    // Set before the push, so the undo manager receives a step that already knows it stands for an
    // addition.
    step->SetOperation(UndoChangeGameComponent::kAdded);
    if (Handle<UndoManager> undo = root.Get<UndoManager>(); undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
    return step;
}

// The component at index, recorded while it is there.
void Record(const Step& step, const Handle<GameObject>& object, int32_t index)
{
    if (step.Valid()) {
        step->AddObject(object, index);
    }
}

// Appends a T and records it under the last index, which relies on the new component going to the
// end of the list. On an object that had three components the count becomes 4 and the record names
// index 3. The handle returned may be invalid, so a caller that goes on to use the component must
// test it.
template <typename T>
Handle<T> AppendRecorded(const Handle<GameObject>& object, const Step& step)
{
    Handle<T> component = object->AddComponent<T>();
    Record(step, object, object->GetComponentCount() - 1);
    return component;
}

// One step over the selected objects, each handed to add with the step;
// null, recording nothing, for an empty selection.
template <typename Add>
Step AddToSelected(const char* undoName, const Add& add)
{
    KS::Command::Event("Object_add_component");
    Handle<KS::SelectionManager> selection = RootServices::Current().Get<KS::SelectionManager>();
    // Tested before the step is made, because making it also pushes it: an empty selection would
    // otherwise leave a step on the undo stack that does nothing.
    if (!selection.Valid() || selection->GetSelectedCount() == 0) {
        return Step();
    }
    Step step = SetupUndoForNewComponent(undoName);
    // The figure is a lower bound, not a limit: AddPhysicsComponent with a shape writes two
    // records an object, so ten objects reserve ten and end with twenty.
    if (step.Valid()) {
        // A record an object at least: grown by doubling, a large selection's
        // records were faulted in and moved several times over.
        step->ReserveRecords(size_t(selection->GetSelectedCount()));
    }
    // The count is read each time round: adding may change the selection.
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        // An invalid entry is skipped and the objects after it still get their component.
        if (Handle<GameObject> object = selection->GetSelected(i); object.Valid()) {
            add(object, step);
        }
    }
    // Already pushed by now when the root keeps undo; it is returned so that AddPathComponent can
    // attach the created points to it.
    return step;
}

// The plain case of one T per object. Nothing is added to the step after the loop, so the returned
// handle is dropped.
template <typename T>
void AddComponentToSelected(const char* undoName)
{
    AddToSelected(undoName, [](const Handle<GameObject>& object, const Step& step) {
        AppendRecorded<T>(object, step);
    });
}

// Two events are raised per command: the kind's own here, then the general Object_add_component
// inside AddToSelected.
template <typename T>
void AddKind(const char* event, const char* undoName)
{
    KS::Command::Event(event);
    AddComponentToSelected<T>(undoName);
}

// "<verb> <the component's described name>", or "<verb> Component".
std::string StepName(const char* verb, const GameComponent& component)
{
    const KS::StructDescription* description = component.Describe();
    // The tests run in this order so that neither a null description nor a null name is
    // dereferenced; an empty name counts as no name.
    const bool named = description != nullptr && description->name != nullptr && description->name[0] != '\0';
    return std::string(verb) + " " + (named ? description->name : "Component");
}

// The new object of an Add-menu effect, holding a T.
template <typename T>
void CreateObjectWith(const char* event, const char* undoName)
{
    KS::Command::Event(event);
    if (Handle<GameObject> object = KS::Command::CreateNewGameObject(undoName); object.Valid()) {
        // Added after the create step was recorded and without a step of its own: undoing the
        // creation takes the object away together with this component.
        object->AddComponent<T>();
    }
}

// Must pass before an index from a caller is cast to size_t and used on the component list, where
// -1 would turn into a huge position. With three components 0 to 2 pass, while -1 and 3 do not.
bool IsComponentIndex(const GameObject& object, int32_t index)
{
    return index >= 0 && index < object.GetComponentCount();
}

} // namespace

extern "C" {

// This and the one-line commands like it differ only in component type, event name and undo label.
// A further kind needs a function of this form and its declaration in the header.
void AddAnimationComponent(void)
{
    AddKind<KS::AnimationComponent>("Object_add_animation", "Add Animation");
}

void AddClickableComponent(void)
{
    AddKind<KS::ClickableComponent>("Object_add_clickable", "Add Clickable");
}

void AddDraggableComponent(void)
{
    AddKind<KS::DraggableComponent>("Object_add_draggable", "Add Draggable");
}

void AddEventComponent(void)
{
    AddKind<KS::EventComponent>("Object_add_event", "Add Event");
}

void AddFrameAnimationComponent(void)
{
    AddKind<KS::FrameAnimationComponent>("Object_add_frame_animation", "Add Sprite Animation");
}

void AddTagComponent(void)
{
    AddKind<KS::TagComponent>("Object_add_tag", "Add Tag");
}

void AddDialogFlowComponent(void)
{
    AddKind<KS::DialogFlowComponent>("Object_add_dialog_flow", "Add Dialog Flow");
}

void AddActionLibraryComponent(void)
{
    AddKind<KS::ActionLibraryComponent>("Object_add_action_library", "Add Action Library");
}

void AddTimeScaleComponent(void)
{
    AddKind<KS::TimeScaleComponent>("Object_add_time_scale", "Add Time Scale");
}

void AddCameraComponent(void)
{
    AddKind<KS::CameraComponent>("Object_add_camera", "Add Camera");
}

void AddNotesComponent(void)
{
    AddKind<KS::NotesComponent>("Object_add_notes", "Add Notes");
}

void AddFocusableComponent(void)
{
    AddKind<KS::FocusableComponent>("Object_add_focusable", "Add Focusable");
}

void AddFollowPathComponent(void)
{
    AddKind<KS::FollowPathComponent>("Object_add_follow_path", "Add Follow Path");
}

void AddNavigationSpaceComponent(void)
{
    AddKind<KS::NavigationSpaceComponent>("Object_add_navigation_space", "Add Navigation Space");
}

void AddNetworkComponent(void)
{
    AddKind<KS::NetworkComponent>("Object_add_network", "Add Network");
}

void AddOutlineComponent(void)
{
    AddKind<KS::OutlineComponent>("Object_add_outline", "Add Outline and Drop Shadow");
}

void AddPhysicsShapeComponent(void)
{
    AddKind<KS::PhysicsShapeComponent>("Object_add_physics_shape", "Add Physics Shape");
}

void AddPhysicsConstraintComponent(void)
{
    AddKind<KS::PhysicsConstraintComponent>("Object_add_physics_constraint", "Add Physics Constraint");
}

// Adds a path to each selected object and folds the objects made for its first points into the
// same undo step. The undo manager gathers created objects into a holder while the loop runs; the
// holder is then attached to the path's step.
void AddPathComponent(void)
{
    KS::Command::Event("Object_add_path");
    RootServices root = RootServices::Current();
    Handle<UndoManager> undo = root.Get<UndoManager>();
    // Adding a point records its object as a step of its own; here the
    // points join the path's step, so one undo takes both away.
    Handle<KS::UndoCreateDeleteObject> points;
    if (undo.Valid()) {
        points = UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Add Path", root.GetPool());
        if (points.Valid()) {
            points->SetOperation(KS::UndoCreateDeleteObject::kCreated);
        }
        undo->GatherCreatedObjects(points);
    }
    Step step = AddToSelected("Add Path", [](const Handle<GameObject>& object, const Step& recording) {
        Handle<KS::PathComponent> path = AppendRecorded<KS::PathComponent>(object, recording);
        // With no child or one, AddPoint runs twice; with two or more the object gets the path
        // alone. The count is read once, before the first call, so what that call adds can't
        // prevent the second.
        if (path.Valid() && object->GetChildCount() <= 1) {
            path->AddPoint(object);
            path->AddPoint(object);
        }
    });
    // Without an undo manager no gathering was begun, so there is nothing to end or attach; the
    // paths and points have been added all the same.
    if (!undo.Valid()) {
        return;
    }
    // The empty handle ends the gathering. It has to be sent even when the selection was empty, or
    // objects created by later commands would still be gathered for this path.
    undo->GatherCreatedObjects(Handle<KS::UndoCreateDeleteObject>());
    // The step is null for an empty selection, and the holder stays empty when no object needed
    // points; either way there is nothing to attach.
    if (step.Valid() && points.Valid() && !points->GetObjects().empty()) {
        step->SetCreatedObjects(points);
    }
}

void AddPhysicsComponent(int withShape)
{
    KS::Command::Event("Object_add_physics");
    if (withShape == 0) {
        AddComponentToSelected<KS::PhysicsComponent>("Add Physics");
        return;
    }
    AddToSelected("Add Physics", [](const Handle<GameObject>& object, const Step& step) {
        object->AddComponent<KS::PhysicsComponent>();
        object->AddComponent<KS::PhysicsShapeComponent>();
        // The shape first: undo removes it before the body.
        Record(step, object, object->GetComponentCount() - 1);
        // On an object that had two components the body lands at 2 and the shape at 3, so the
        // records read 3, then 2. Both are written only after both components are in, since the
        // indices are counted back from the end.
        Record(step, object, object->GetComponentCount() - 2);
    });
}

void AddRenderEffectObject(void)
{
    CreateObjectWith<KS::RenderEffectComponent>("Object_add_render_effect", "Create Effect Layer");
}

void AddParticleEmitterObject(void)
{
    CreateObjectWith<KS::ParticleComponent>("Object_add_particle_emitter", "Create Particle Emitter");
}

bool AddComponentByType(uint64_t objectID, int32_t componentType)
{
    KS::Command::Event("Object_add_component_by_type");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return false;
    }
    // Only component types are made: any other registered type would run
    // its Init for nothing.
    if (!KS::TypeRegistry<GameComponent>::IsRegistered(componentType)) {
        return true;
    }
    Handle<KS::Object> made(KS::TypeMap::CreateByType(componentType, object->GetPool()));
    // A failed creation and an object that is no component both give null here, so one test covers
    // them.
    auto* typed = dynamic_cast<GameComponent*>(made.Get());
    if (typed == nullptr) {
        return true;
    }
    Handle<GameComponent> component(typed);
    // The step comes after the component because its label needs the described name; a type that
    // can't be made therefore leaves no step behind.
    Step step = SetupUndoForNewComponent(StepName("Add", *component).c_str());
    object->InsertComponent(component, object->GetComponentCount());
    Record(step, object, object->GetComponentCount() - 1);
    return true;
}

void DeleteComponent(uint64_t objectID, int32_t componentIndex)
{
    KS::Command::Event("Component_delete");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid() || !IsComponentIndex(*object, componentIndex)) {
        return;
    }
    RootServices root = RootServices::Current();
    // With no undo manager, or when the step can't be made, the component is still destroyed, with
    // no way back.
    if (Handle<UndoManager> undo = root.Get<UndoManager>(); undo.Valid()) {
        const std::string name = StepName("Delete", *object->GetComponentList()[size_t(componentIndex)]);
        Step step = UndoManager::CreateCheckpoint<UndoChangeGameComponent>(name.c_str(), root.GetPool());
        if (step.Valid()) {
            step->SetOperation(UndoChangeGameComponent::kRemoved);
            // The index is right only until DestroyComponent runs; after that it names the next
            // component or nothing.
            step->AddObject(object, componentIndex);
            undo->SetUndoCheckpoint(step);
        }
    }
    object->DestroyComponent(componentIndex);
}

void CopyComponent(uint64_t objectID, int32_t componentIndex)
{
    KS::Command::Event("Component_copy");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<KS::Editor> editor = RootServices::Current().Get<KS::Editor>();
    if (!object.Valid() || !editor.Valid() || !IsComponentIndex(*object, componentIndex)) {
        return;
    }
    // The owner goes along with the component, so that a later paste can point references to it at
    // the object pasted into.
    editor->GetActionComponentClipboard().CopyComponent(editor->GetPool(),
                                                        object->GetComponentList()[size_t(componentIndex)], object);
}

// PasteComponent makes the same test itself, so calling it without asking here first changes
// nothing when the clipboard is empty.
bool CanPasteComponent(void)
{
    Handle<KS::Editor> editor = RootServices::Current().Get<KS::Editor>();
    return editor.Valid() && editor->GetActionComponentClipboard().HasComponent();
}

void PasteComponent(uint64_t objectID)
{
    KS::Command::Event("Component_paste");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<KS::Editor> editor = RootServices::Current().Get<KS::Editor>();
    if (!object.Valid() || !editor.Valid() || !editor->GetActionComponentClipboard().HasComponent()) {
        return;
    }
    Handle<KS::GameComponent> pasted =
        editor->GetActionComponentClipboard().ReadCopiedComponent(editor->GetPool(), object);
    // Read back before the step is made: a failed read returns here and leaves no empty step on
    // the undo stack.
    if (!pasted.Valid()) {
        KS_ERROR("The copied component does not read back; nothing was pasted");
        return;
    }
    // The step goes in before the component, as for the other additions:
    // setting it settles the paths, and a pasted path fitted then would leave
    // its bounds to undo.
    const Step step = SetupUndoForNewComponent("Paste Component");
    object->InsertComponent(pasted, object->GetComponentCount());
    Record(step, object, object->GetComponentCount() - 1);
}

} // extern "C"
