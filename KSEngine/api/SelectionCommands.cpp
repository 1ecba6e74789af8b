/*
 * Gives the shell the editor's tool and the current root's selection, with objects named by id.
 * Both services are looked up on each call, so nothing is held here between calls. Adding is
 * strict and removing is lenient: an id must name an object of the current scene to enter the
 * selection, but one that has left the scene can still be taken out. The list forms do in one
 * call, under one event, what the single forms do for one id.
 */
#include "api/SelectionCommands.h"

#include <algorithm>
#include <cstring>

#include "api/CommandContext.h"
#include "core/RootServices.h"
#include "core/Revision.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using KS::Editor;
using KS::GameObject;
using KS::Handle;
using KS::SelectionManager;

// The tool commands' events, by tool number.
constexpr const char* kToolEvents[Editor::kToolCount] = {Editor::kSelectionToolEvent, "Tool_set_region",
                                                         "Tool_set_textbox", "Tool_set_zoom", "Tool_set_mask"};

// The tool's number is the index into the event table, so the table's order must follow the
// enum's. The event comes first and is logged even when there is no editor to switch.
void ChooseTool(Editor::Tool tool)
{
    KS::Command::Event(kToolEvents[tool]);
    if (Handle<Editor> editor = KS::RootServices::Current().Get<Editor>(); editor.Valid()) {
        editor->SetCurrentTool(tool);
    }
}

Handle<SelectionManager> Selection()
{
    return KS::RootServices::Current().Get<SelectionManager>();
}

// The object's folder is the folder or lies inside it; the empty path holds all.
bool InsideFolder(const GameObject& object, const char* folder)
{
    // A null folder counts as the empty path and so holds every object.
    const size_t length = folder != nullptr ? std::strlen(folder) : 0;
    if (length == 0) {
        return true;
    }
    const Handle<KS::StringObject>& layerPath = object.GetLayerPath();
    // An object without a layer path is treated as lying at the top, inside the empty folder only.
    const char* path = layerPath.Valid() ? layerPath->CString() : "";
    // The prefix test must come first: once it holds, the path has at least length characters and
    // path[length] can be read. For folder "A", "A/B" has '/' there and is inside, while "AB" has
    // 'B' and is not.
    return std::strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

// Runs the change on the selection when the id names an object of the
// current scene: a deleted one, kept alive by its undo step, is not taken,
// or a cut or delete of the selection would act on it again.
template <typename Change>
void WithSelectedObject(uint64_t objectID, Change change)
{
    // An id that fails the tests leaves the selection as it was; callers get no sign of it.
    Handle<SelectionManager> selection = Selection();
    Handle<GameObject> object = KS::Command::ResolveInScene(
        objectID, KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current()));
    // Nor one the editor keeps out of every file, a bounds or path handle:
    // selected, it would be given to commands that edit the project.
    if (selection.Valid() && object.Valid() && object->GetSaved()) {
        change(*selection, object);
    }
}

} // namespace

extern "C" {

void SetSelectionTool(void)
{
    ChooseTool(Editor::kSelectionTool);
}

void SetRegionTool(void)
{
    ChooseTool(Editor::kRegionTool);
}

void SetTextboxTool(void)
{
    ChooseTool(Editor::kTextBoxTool);
}

void SetZoomTool(void)
{
    ChooseTool(Editor::kZoomTool);
}

void SetMaskTool(void)
{
    ChooseTool(Editor::kMaskTool);
}

int GetSelectedTool(void)
{
    Handle<Editor> editor = KS::RootServices::Current().Get<Editor>();
    return editor.Valid() ? editor->GetCurrentTool() : -1;
}

int GetSelectedCount(void)
{
    Handle<SelectionManager> selection = Selection();
    return selection.Valid() ? selection->GetSelectedCount() : 0;
}

uint64_t GetSelectionRevision(void)
{
    Handle<SelectionManager> selection = Selection();
    // The selection's own id is mixed in because two roots' selections could have reached the same
    // revision number, and a switch between them would then go unnoticed.
    return selection.Valid() ? KS::MixRevision(selection.GetUniqueID(), selection->GetRevision()) : 0;
}

uint64_t GetSelectedID(int index)
{
    Handle<SelectionManager> selection = Selection();
    Handle<GameObject> object = selection.Valid() ? selection->GetSelected(index) : Handle<GameObject>();
    // No object is all bits set here, unlike the 0 that GetGameObjectUniqueID returns for none.
    return object.Valid() ? object->GetUniqueID() : uint64_t(-1);
}

bool IsSelected(uint64_t objectID)
{
    Handle<SelectionManager> selection = Selection();
    return selection.Valid() && selection->IsSelected(KS::Command::Resolve<GameObject>(objectID));
}

// Asks each selected object whether it descends from this one and stops at the first that does, so
// the cost grows with the selection and not with the number of children.
bool IsParentOfSelected(uint64_t objectID)
{
    Handle<SelectionManager> selection = Selection();
    Handle<GameObject> parent = KS::Command::Resolve<GameObject>(objectID);
    if (!selection.Valid() || !parent.Valid()) {
        return false;
    }
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        if (object.Valid() && object->IsDescendantOf(parent)) {
            return true;
        }
    }
    return false;
}

// With an empty selection the answer is false for every folder, the empty path included.
bool FolderContainsSelected(const char* folderPath)
{
    Handle<SelectionManager> selection = Selection();
    if (!selection.Valid()) {
        return false;
    }
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        if (object.Valid() && InsideFolder(*object, folderPath)) {
            return true;
        }
    }
    return false;
}

void DeselectInsideFolder(const char* folderPath)
{
    Handle<SelectionManager> selection = Selection();
    if (!selection.Valid()) {
        return;
    }
    // The index moves only when an entry stays, because a removal brings the next entry to the
    // same place. With a, b and c selected and a and b inside, index 0 is removed twice, then c is
    // kept and the loop ends. The count is read again each round for the same reason.
    for (int32_t i = 0; i < selection->GetSelectedCount();) {
        Handle<GameObject> object = selection->GetSelected(i);
        if (object.Valid() && InsideFolder(*object, folderPath)) {
            selection->RemoveSelectionByIndex(i);
        } else {
            ++i;
        }
    }
}

// An id that cannot be taken does not clear the selection: the event is logged and the former
// objects stay selected.
void SetSelected(uint64_t objectID)
{
    KS::Command::Event("Selection_set");
    WithSelectedObject(objectID, [](SelectionManager& selection, const Handle<GameObject>& object) {
        selection.SetSelection(object);
    });
}

void AddSelected(uint64_t objectID)
{
    KS::Command::Event("Selection_add");
    WithSelectedObject(objectID, [](SelectionManager& selection, const Handle<GameObject>& object) {
        selection.AddSelection(object);
    });
}

void RemoveSelected(uint64_t objectID)
{
    KS::Command::Event("Selection_remove");
    // Any live object: one already gone from the scene may still be let go.
    Handle<SelectionManager> selection = Selection();
    if (Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID); selection.Valid() && object.Valid()) {
        selection->RemoveSelection(object);
    }
}

void AddSelectedList(const uint64_t* ids, int count)
{
    KS::Command::Event("Selection_add");
    Handle<SelectionManager> selection = Selection();
    // A count below 1 has to stop here, since the casts to size_t further down would turn -1 into
    // a huge number.
    if (!selection.Valid() || ids == nullptr || count < 1) {
        return;
    }
    SelectionManager& manager = *selection;
    // The scene limits what may be taken and also the room reserved: 1000 ids against a scene of
    // 40 objects reserve 40 places.
    const Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    if (!scene.Valid()) {
        return;
    }
    // No more than the scene holds, whatever the count says.
    manager.ReserveSelection(std::min(size_t(count), size_t(scene->GetObjectCount())));
    // Takes the whole array and calls back twice over: the first callback adds a resolved object,
    // the second passes a bare id to the selection to prefetch.
    KS::Command::ResolveAllInScene(
        ids, size_t(count), scene, [&manager](Handle<GameObject>&& object) { manager.AddSelection(std::move(object)); },
        [&manager](uint64_t id) { manager.PrefetchSelection(id); });
}

void RemoveSelectedList(const uint64_t* ids, int count)
{
    KS::Command::Event("Selection_remove");
    if (Handle<SelectionManager> selection = Selection(); selection.Valid() && ids != nullptr && count > 0) {
        // The ids go on as they are, with no lookup in the scene first.
        selection->RemoveSelections(ids, size_t(count));
    }
}

// Logs no event, as DeselectInsideFolder does not either.
void ClearSelected(void)
{
    if (Handle<SelectionManager> selection = Selection(); selection.Valid()) {
        selection->ClearSelection();
    }
}

uint64_t GetGameObjectUniqueID(uint64_t persistentID)
{
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    Handle<GameObject> object = scene.Valid() ? scene->FindObjectByIdentifier(persistentID) : Handle<GameObject>();
    return object.Valid() ? object->GetUniqueID() : 0;
}

// Takes any live object, in the current scene or not, so the identifier returned does not have to
// lead back through GetGameObjectUniqueID, which searches the current scene only.
uint64_t GetGameObjectPersistentID(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() ? object->GetIdentifier() : 0;
}

} // extern "C"
