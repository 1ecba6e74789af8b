/*
 * Edits and looks up the channels through which references name objects indirectly. Assignments of
 * objects live in the current scene, while the definitions of custom channels (name and color)
 * live in the current root's project. An edit takes its undo step's before state, makes the
 * change, takes the after state and then pushes the step. While a game runs there is no undo
 * stack, and the same edits go through unrecorded. The lookups at the end translate between a
 * reference's value, its id form and its name.
 */
#include "api/ChannelCommands.h"

#include <cstring>

#include "api/CommandContext.h"
#include "core/EngineUtilities.h"
#include "core/RootServices.h"
#include "data/GameObjectReference.h"
#include "editor/UndoChangeChannelAssignment.h"
#include "editor/UndoChangeCustomChannel.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using KS::GameObject;
using KS::GameObjectReference;
using KS::Handle;
using KS::Project;
using KS::UndoChangeCustomChannel;
using Operation = UndoChangeCustomChannel::Operation;

// Asked anew by each command, since the current root, and with it the scene, can change between
// calls.
Handle<KS::Scene> CurrentScene()
{
    return KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
}

// The current root's project when the channel is one of its channels in use.
Handle<Project> ProjectWithChannel(int index)
{
    Handle<Project> project = KS::RootServices::Current().Get<Project>();
    // One test covers both a missing project and a channel not in use, so callers check only
    // whether the handle is valid.
    return project.Valid() && project->IsChannelActive(index) ? project : Handle<Project>();
}

// The current root's value name; the fixed and custom channel names live as long as the name does.
const char* ValueName(uint64_t value)
{
    return GameObjectReference::GetReferenceValueName(value, KS::RootServices::Current().GetPool());
}

// A change of one channel's definition as a step of its own: the step is
// made before and filled after the change, and pushed when there is a stack.
template <typename Change>
void RecordModify(int index, Operation operation, Change change)
{
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    const char* name = operation == UndoChangeCustomChannel::kColorChanged ? "Set Custom Channel Color"
                                                                          : "Set Custom Channel Name";
    Handle<UndoChangeCustomChannel> step =
        undo.Valid() ? KS::UndoManager::CreateCheckpoint<UndoChangeCustomChannel>(name, undo->GetPool())
                     : Handle<UndoChangeCustomChannel>();
    // The old color or name is read from the live channel, so this has to come before change()
    // overwrites it.
    if (step.Valid()) {
        step->SetModifyBefore(index, operation);
    }
    // Runs with or without a step: a missing undo stack stops only the recording.
    change();
    if (!step.Valid()) {
        return;
    }
    step->SetModifyAfter(index, operation);
    // A name step stays open under the channel's index and the name kind, which is how
    // SetCustomChannelName finds it for the next rename. A color step is pushed as finished, so
    // two color changes undo separately.
    if (operation == UndoChangeCustomChannel::kNameChanged) {
        undo->SetAccumulatingCheckpoint(step, uint64_t(index), UndoChangeCustomChannel::kNameAccumulationKind);
    } else {
        undo->SetUndoCheckpoint(step);
    }
}

} // namespace

extern "C" {

uint64_t GetObjectForChannel(int channel)
{
    Handle<KS::Scene> scene = CurrentScene();
    // A negative channel is turned away before the cast, which would make -1 a huge unsigned
    // value.
    if (!scene.Valid() || channel < 0) {
        return 0;
    }
    Handle<GameObject> object = scene->GetColorChannel(uint64_t(channel));
    return object.Valid() ? object->GetUniqueID() : 0;
}

void SetObjectToChannel(int channel, uint64_t objectID)
{
    Handle<KS::Scene> scene = CurrentScene();
    if (!scene.Valid() || channel < 0 || !GameObjectReference::IsChannel(uint64_t(channel))) {
        return;
    }
    // An id of 0 or of an object that is gone resolves to null, and that null is what empties the
    // channel below.
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    Handle<KS::UndoChangeChannelAssignment> step;
    if (undo.Valid()) {
        step = KS::UndoManager::CreateCheckpoint<KS::UndoChangeChannelAssignment>(
            object.Valid() ? "Set Channel Assignment" : "Remove Channel Assignment", undo->GetPool());
    }
    if (step.Valid()) {
        // Keeps the object now on the channel, which the assignment below replaces.
        step->SetBefore(channel, scene->GetColorChannel(uint64_t(channel)));
    }
    scene->SetColorChannel(uint64_t(channel), object);
    if (step.Valid()) {
        step->SetAfter(channel, object);
        undo->SetUndoCheckpoint(step);
    }
}

void GetCustomChannelIDs(int** ids, int* count)
{
    if (ids == nullptr || count == nullptr) {
        return;
    }
    *count = 0;
    // The count is already 0 here, so without a project the caller loops over nothing and never
    // touches ids.
    if (Handle<Project> project = KS::RootServices::Current().Get<Project>(); project.Valid()) {
        project->GetChannelIDs(ids, count);
    }
}

void AddCustomChannel(void)
{
    Handle<Project> project = KS::RootServices::Current().Get<Project>();
    if (!project.Valid()) {
        return;
    }
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    Handle<UndoChangeCustomChannel> step =
        undo.Valid() ? KS::UndoManager::CreateCheckpoint<UndoChangeCustomChannel>("Add Custom Channel", undo->GetPool())
                     : Handle<UndoChangeCustomChannel>();
    if (step.Valid()) {
        step->SetCreateBefore();
    }
    const int32_t index = project->AddChannel();
    // A negative index means no channel was added; the prepared step is then dropped unpushed, so
    // undo gains no empty entry.
    if (index >= 0 && step.Valid()) {
        step->SetCreateAfter(index);
        undo->SetUndoCheckpoint(step);
    }
}

void DeleteCustomChannel(int index)
{
    Handle<Project> project = ProjectWithChannel(index);
    if (!project.Valid()) {
        return;
    }
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    Handle<UndoChangeCustomChannel> step =
        undo.Valid()
            ? KS::UndoManager::CreateCheckpoint<UndoChangeCustomChannel>("Delete Custom Channel", undo->GetPool())
            : Handle<UndoChangeCustomChannel>();
    if (step.Valid()) {
        // Captured while the channel is still in use: its definition is gone once DeleteChannel
        // has run.
        step->SetDelete(index);
    }
    project->DeleteChannel(index);
    if (step.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

void GetCustomChannelColor(int index, float* rgba)
{
    if (Handle<Project> project = ProjectWithChannel(index); project.Valid() && rgba != nullptr) {
        project->GetChannelColor(index, rgba);
    }
}

void SetCustomChannelColor(int index, const float* rgba)
{
    Handle<Project> project = ProjectWithChannel(index);
    if (!project.Valid() || rgba == nullptr) {
        return;
    }
    // Capturing by reference is sound because RecordModify calls the lambda before it returns.
    RecordModify(index, UndoChangeCustomChannel::kColorChanged, [&] { project->SetChannelColor(index, rgba); });
}

const char* GetCustomChannelName(int index)
{
    Handle<Project> project = ProjectWithChannel(index);
    Handle<KS::StringObject> name = project.Valid() ? project->GetChannelName(index) : Handle<KS::StringObject>();
    return name.Valid() ? name->CString() : "";
}

void SetCustomChannelName(int index, const char* name)
{
    Handle<Project> project = ProjectWithChannel(index);
    if (!project.Valid() || name == nullptr) {
        return;
    }
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    Handle<UndoChangeCustomChannel> open =
        undo.Valid() ? undo->GetOpenCheckpoint<UndoChangeCustomChannel>(uint64_t(index),
                                                                          UndoChangeCustomChannel::kNameAccumulationKind)
                     : Handle<UndoChangeCustomChannel>();
    // Only the after state of the open step moves on; its before state stays that of the first
    // rename. Typing "A" into "B" and then "Bo" leaves one step, and undoing it brings back "A".
    if (open.Valid()) {
        project->SetChannelName(index, name);
        open->SetModifyAfter(index, UndoChangeCustomChannel::kNameChanged);
        return;
    }
    RecordModify(index, UndoChangeCustomChannel::kNameChanged, [&] { project->SetChannelName(index, name); });
}

const char* GetReferenceValueName(int value)
{
    // Negative values are answered here, as the cast would turn them into large unsigned ones.
    return value < 0 ? "" : ValueName(uint64_t(value));
}

const char* GetSpecialReferenceName(uint64_t objectID)
{
    // The id form of value 1 is -2, so -2 comes back as 1; a result of 0 marks an id that is no
    // special reference.
    const int32_t value = KS::ObjectIDToIndirectReference(int64_t(objectID));
    const char* name = value != 0 ? ValueName(uint64_t(value)) : nullptr;
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

uint64_t GetSpecialReferenceHandle(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return KS::kNullObjectID;
    }
    // The fixed names are searched first, so a custom channel that carries the same name as one of
    // them is not found by name.
    for (uint64_t value = GameObjectReference::kThisObject; value <= GameObjectReference::kLastColorChannel; ++value) {
        if (std::strcmp(ValueName(value), name) == 0) {
            return uint64_t(KS::IndirectReferenceToObjectID(int32_t(value)));
        }
    }
    int* ids = nullptr;
    int count = 0;
    GetCustomChannelIDs(&ids, &count);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(GetCustomChannelName(ids[i]), name) == 0) {
            // Custom index 3 is value 1024 + 3 = 1027, whose id form is -1028, returned as
            // unsigned. Of custom channels sharing a name, the first in the list wins.
            return uint64_t(KS::IndirectReferenceToObjectID(ids[i] + int32_t(GameObjectReference::kFirstProjectChannel)));
        }
    }
    return KS::kNullObjectID;
}

} // extern "C"
