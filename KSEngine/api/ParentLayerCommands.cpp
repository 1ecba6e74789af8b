/*
 * Re-parents objects of the current scene and changes their layers and folder paths, each as an
 * undo step where there is an undo stack. Parent changes build one step in a loop: an object's old
 * state is added before its move, then completed with the new parent, or dropped if the scene
 * refuses the move. Layer and path changes go through a helper that records the objects before and
 * after a callback, so whatever alters them has to happen inside that callback. The setters
 * resolve ids against the current scene; the two getters name no scene.
 */
#include "api/ParentLayerCommands.h"

#include <algorithm>
#include <vector>

#include "api/CommandContext.h"
#include "core/RootServices.h"
#include "editor/UndoChangeGameObjectLayer.h"
#include "editor/UndoChangeGameObjectParent.h"
#include "editor/UndoChangeGameObjectPath.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::UndoChangeGameObjectLayer;
using KS::UndoChangeGameObjectParent;
using KS::UndoChangeGameObjectPath;

// The id the object list gives its folder records, so a host can send listed rows back as they
// are.
constexpr uint64_t kEmptyFolderID = ~uint64_t(0);

Handle<KS::Scene> CurrentScene()
{
    return KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
}

const char* ParentStepName(const Handle<GameObject>& oldParent, const Handle<GameObject>& newParent)
{
    if (!newParent.Valid()) {
        return "Remove from Parent";
    }
    return oldParent.Valid() ? "Change Parent" : "Parent Object";
}

// A layer or folder step made in the current root's pool, filled by change
// between its two records and pushed in the editor.
template <typename Step, typename Change>
void RecordLayers(const char* name, Change change)
{
    // Made even without an undo stack: the change still runs then, and only the push is left out.
    Handle<Step> step = KS::UndoManager::CreateCheckpoint<Step>(name, KS::RootServices::Current().GetPool());
    Handle<KS::Scene> scene = CurrentScene();
    if (!step.Valid() || !scene.Valid()) {
        return;
    }
    step->RecordObjectsBefore();
    change(scene);
    step->RecordObjectsAfter();
    if (Handle<KS::UndoManager> undo = KS::Command::UndoStack(); undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

} // namespace

extern "C" {

bool SetObjectParent(uint64_t objectID, uint64_t parentID, int childIndex)
{
    return SetObjectListParent(&objectID, 1, parentID, childIndex) == 1;
}

int SetObjectListParent(const uint64_t* ids, int count, uint64_t parentID, int childIndex)
{
    KS::Command::Event("Object_set_parent");
    Handle<KS::Scene> scene = CurrentScene();
    if (!scene.Valid() || ids == nullptr || count < 1) {
        return 0;
    }
    std::vector<Handle<GameObject>> objects;
    objects.reserve(size_t(count));
    KS::Command::ResolveAllInScene(ids, size_t(count), scene,
                                   [&objects](Handle<GameObject>&& object) { objects.push_back(std::move(object)); });
    Handle<GameObject> parent = parentID != 0 ? KS::Command::ResolveInScene(parentID, scene) : Handle<GameObject>();
    Handle<UndoChangeGameObjectParent> step;
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    int moved = 0;
    for (const Handle<GameObject>& object : objects) {
        // Counted from the end, against the child count at this moment. With 3 children and
        // childIndex 1 the first object goes to 3 - 1 = 2; if it came from elsewhere there are now
        // 4, and the next goes to 4 - 1 = 3, right after it. A negative index, the scene root or a
        // parent without children takes childIndex unchanged.
        int32_t index = childIndex;
        if (index >= 0 && parent.Valid() && parent->GetChildCount() > 0) {
            index = parent->GetChildCount() - index;
        }
        // The first move names the step.
        if (undo.Valid() && !step.Valid()) {
            // The name needs the old parent, which can only be read before ChangeParent.
            step = KS::UndoManager::CreateCheckpoint<UndoChangeGameObjectParent>(
                ParentStepName(object->GetParent(), parent), undo->GetPool());
        }
        if (step.Valid()) {
            // Has to come before the move, while the object still has its old parent and place.
            step->AddBefore(object);
        }
        if (!scene->ChangeParent(object, parent, index)) {
            if (step.Valid()) {
                step->DropLast();
            }
            // Without this, a refused first object would name the step: refused at the root it
            // would leave "Parent Object", though the first real move may be a "Change Parent".
            if (moved == 0) {
                step.Clear(); // the next move names it
            }
            continue;
        }
        if (step.Valid()) {
            // The converted index, not childIndex, so the step holds the place the object was
            // really given.
            step->SetAfter(parent, index);
        }
        ++moved;
    }
    if (moved > 0 && step.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
    return moved;
}

int32_t GetObjectLayer(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() ? object->GetLayer() : -1;
}

const char* GetObjectLayerPath(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() && object->GetLayerPath().Valid() ? object->GetLayerPath()->CString() : nullptr;
}

void SetObjectListLayerSequential(const uint64_t* ids, int count, int layer)
{
    // The callback holds the caller's array by pointer only; that is enough because RecordLayers
    // runs it before returning and does not keep it.
    RecordLayers<UndoChangeGameObjectLayer>("Change Layer", [ids, count, layer](const Handle<KS::Scene>& scene) {
        std::vector<Handle<GameObject>> objects;
        for (int i = 0; ids != nullptr && i < count; ++i) {
            Handle<GameObject> object = KS::Command::ResolveInScene(ids[i], scene);
            // Listed twice is moved once.
            if (object.Valid() &&
                std::none_of(objects.begin(), objects.end(), [&object](const auto& o) { return o.Equal(object); })) {
                objects.push_back(object);
            }
        }
        // The order of ids counts only between objects that compare equal, which a stable sort
        // leaves as listed.
        std::stable_sort(objects.begin(), objects.end(), &KS::Scene::ReverseLayerSort);
        scene->ChangeLayers(objects, layer);
    });
}

void SetObjectLayersAndPaths(const uint64_t* ids, const char** paths, int count, int startLayer)
{
    RecordLayers<UndoChangeGameObjectPath>(
        "Move Layer(s)", [ids, paths, count, startLayer](const Handle<KS::Scene>& scene) {
            // The list is the whole truth for empty folders: the old ones go, and the loop adds
            // back those it finds listed.
            scene->ClearEmptyFolders();
            for (int i = 0; ids != nullptr && i < count; ++i) {
                const char* path = paths != nullptr ? paths[i] : nullptr;
                // Added in 64 bits so the sum cannot overflow an int. A skipped entry still uses
                // up its number: from startLayer 10, with entry 1 naming no object, entries 0 and
                // 2 get 10 and 12 until the renumbering below.
                const int32_t layer = int32_t(int64_t(startLayer) + i);
                if (ids[i] == kEmptyFolderID) {
                    if (path != nullptr && path[0] != '\0') {
                        scene->AddEmptyFolderData(path, layer);
                    }
                    continue;
                }
                if (Handle<GameObject> object = KS::Command::ResolveInScene(ids[i], scene); object.Valid()) {
                    object->SetLayer(layer);
                    object->SetLayerPath(path);
                }
            }
            scene->RecomputeAllSceneLayers();
        });
}

void SetObjectLayerPath(uint64_t objectID, const char* path)
{
    Handle<KS::Scene> scene = CurrentScene();
    // Checked before RecordLayers, as are the object and scene, so a call that can change nothing
    // leaves no step behind.
    if (path == nullptr || !scene.Valid()) {
        return;
    }
    Handle<GameObject> object = KS::Command::ResolveInScene(objectID, scene);
    if (!object.Valid()) {
        return;
    }
    RecordLayers<UndoChangeGameObjectPath>("Change Layer Path",
                                           [&object, path](const Handle<KS::Scene>&) { object->SetLayerPath(path); });
}

} // extern "C"
