/*
 * Moves the selected objects up or down within their own folder level and keeps the whole change
 * as one undo step. ChangeSelectedObjectsOrder sorts the selection, then for each object lists its
 * level with FindOrderSiblings, picks a target place and has the scene move the object next to the
 * item there. The list is rebuilt for each object because every move shifts layers. A sub-folder
 * counts as one item, which AddOrderSiblingFolder derives from the paths of the objects inside it
 * and of the empty folders.
 */
#include "editor/ObjectOrder.h"

#include <algorithm>

#include "core/RootServices.h"
#include "core/StringObject.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoChangeGameObjectPath.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

struct ChangeRule {
    const char* stepName;
    bool placeBelow;
    bool fromFirst;  // walks the highest-first list from its first entry
};

// Indexed by ObjectOrder::Change, so the rows must keep the enum's order. The one-step changes
// start with the object nearest the goal, which clears the way for the next. The changes to an end
// start with the farthest, so the nearest lands last and the selection keeps its inner order: from
// places 1 and 3 of five, Bring to Front leads to 3 and 4.
constexpr ChangeRule kRules[] = {
    {"Bring Forward", false, true},
    {"Send Backward", true, false},
    {"Bring to Front", false, false},
    {"Send to Back", true, true},
};

const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

// Where the object's item goes among its siblings; -1 when it stays.
int32_t TargetOf(int32_t change, int32_t position, int32_t count)
{
    // A step past either end gives -1 or count, which the caller rejects by its range check.
    switch (change) {
    case ObjectOrder::kBringForward:
        return position + 1;
    case ObjectOrder::kSendBackward:
        return position - 1;
    case ObjectOrder::kBringToFront:
        return count - 1;
    default:
        return 0;
    }
}

} // namespace

void ObjectOrder::ChangeSelectedObjectsOrder(Editor& editor, int32_t change)
{
    // The value indexes kRules below, so anything outside the enum has to stop here.
    if (change < kBringForward || change > kSendToBack) {
        return;
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(editor.GetPool());
    Handle<SelectionManager> selection = RootServices(editor.GetPool()).Get<SelectionManager>();
    if (!scene.Valid() || !selection.Valid() || selection->GetSelectedCount() == 0) {
        return;
    }
    std::vector<Handle<GameObject>> objects;
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        // FindOrderSiblings leaves out unsaved objects too, so one kept here would have no place
        // among its siblings.
        if (object.Valid() && object->GetSaved()) {
            objects.push_back(object);
        }
    }
    std::stable_sort(objects.begin(), objects.end(), &Scene::LayerSort);
    const ChangeRule& rule = kRules[change];
    if (!rule.fromFirst) {
        std::reverse(objects.begin(), objects.end());
    }
    Handle<UndoChangeGameObjectPath> step =
        UndoManager::CreateCheckpoint<UndoChangeGameObjectPath>(rule.stepName, editor.GetPool());
    if (!step.Valid()) {
        return;
    }
    // Taken before the first MoveLayer so that undo has the old order; the step reaches the undo
    // stack only if something moved.
    step->RecordObjectsBefore();
    const Handle<StringObject> noPath = StringObject::CreateFromCString("", editor.GetPool());
    bool moved = false;
    std::vector<Sibling> siblings;
    for (const Handle<GameObject>& object : objects) {
        siblings.clear();
        FindOrderSiblings(scene, TextOf(object->GetLayerPath()), siblings);
        int32_t position = -1;
        for (int32_t i = 0; i < int32_t(siblings.size()); ++i) {
            if (siblings[size_t(i)].object.Equal(object)) {
                position = i;
            }
        }
        if (position < 0) {
            continue;
        }
        const int32_t target = TargetOf(change, position, int32_t(siblings.size()));
        if (target < 0 || target >= int32_t(siblings.size()) || target == position) {
            continue;
        }
        const Sibling& item = siblings[size_t(target)];
        const bool oneStep = change == kBringForward || change == kSendBackward;
        // Swapping with another selected object would only reverse their order. With places 3 and
        // 4 of five selected, Bring Forward finds no room for 4, and 3 then stays below it.
        if (oneStep && item.object.Valid() && selection->IsSelected(item.object)) {
            continue;
        }
        // An object target is named by its id with an empty path, a folder target by its path with
        // id 0.
        const Handle<StringObject> targetPath =
            item.object.Valid() ? noPath : StringObject::CreateFromCString(item.folderPath.c_str(), editor.GetPool());
        scene->MoveLayer(noPath, object->GetUniqueID(), targetPath,
                         item.object.Valid() ? item.object->GetUniqueID() : 0, rule.placeBelow);
        moved = true;
    }
    if (!moved) {
        return;
    }
    step->RecordObjectsAfter();
    if (Handle<UndoManager> undo = RootServices(editor.GetPool()).Get<UndoManager>(); undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
    editor.RefreshObjectList();
}

void ObjectOrder::FindOrderSiblings(const Handle<Scene>& scene, const std::string& layerPath,
                                    std::vector<Sibling>& siblings)
{
    // The slash keeps a folder "AB" from counting as inside "A"; at the root the prefix is empty
    // and every non-empty path lies below it.
    const std::string prefix = layerPath.empty() ? std::string() : layerPath + '/';
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        if (!object.Valid() || !object->GetSaved()) {
            continue;
        }
        const std::string path = TextOf(object->GetLayerPath());
        if (path == layerPath) {
            siblings.push_back(Sibling{object, std::string(), object->GetLayer()});
        } else {
            AddOrderSiblingFolder(path, prefix, object->GetLayer(), siblings);
        }
    }
    // No object's path leads to an empty folder, so these come from the scene's own list.
    for (int32_t i = 0; i < scene->GetEmptyFolderCount(); ++i) {
        const char* path = scene->GetEmptyFolderPath(i);
        AddOrderSiblingFolder(path != nullptr ? path : "", prefix, scene->GetEmptyFolderLayer(i), siblings);
    }
    std::sort(siblings.begin(), siblings.end(), &OrderSiblingSort);
}

void ObjectOrder::AddOrderSiblingFolder(const std::string& path, const std::string& prefix, int32_t layer,
                                        std::vector<Sibling>& siblings)
{
    // A path no longer than the prefix has no folder below this level, which also drops an empty
    // path at the root.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
        return;
    }
    const size_t slash = path.find('/', prefix.size());
    const std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
    // Several objects of one folder share one item at their highest layer: with prefix "A/", the
    // paths "A/B" at layer 3 and "A/B/C" at layer 7 give the single item "A/B" at 7.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        if (!it->object.Valid() && it->folderPath == folder) {
            it->layer = std::max(it->layer, layer);
            return;
        }
    }
    siblings.push_back(Sibling{Handle<GameObject>(), folder, layer});
}

} // namespace KS
