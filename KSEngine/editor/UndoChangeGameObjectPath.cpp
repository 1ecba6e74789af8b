/*
 * Saves layer paths, layers and the scene's empty folders around a change and writes one whole
 * side back. RecordObjectsBefore makes the records and RecordObjectsAfter fills in their second
 * half, so both run in that order on one step. Undo and Redo differ only in the side that Apply
 * reads.
 */
#include "editor/UndoChangeGameObjectPath.h"

#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// A copy: the object's own string changes with its next path.
Handle<StringObject> CopyOfPath(const GameObject& object, int32_t pool)
{
    const Handle<StringObject>& path = object.GetLayerPath();
    // An object without a path gets an empty string, so a missing path and an empty one are
    // restored alike.
    return StringObject::CreateFromCString(path.Valid() ? path->CString() : "", pool);
}

} // namespace

void UndoChangeGameObjectPath::RecordObjectsBefore()
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        return;
    }
    mRecords.reserve(size_t(scene->GetObjectCount()));
    // Walked in place: GetObject(i) steps through the set from its start each time.
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        if (object.Valid()) {
            // The after path stays null and the after layer 0 until RecordObjectsAfter runs.
            mRecords.push_back(LayerRecord{object, CopyOfPath(*object, GetPool()), {}, object->GetLayer(), 0});
        }
    }
    TakeFolders(mFoldersBefore);
}

void UndoChangeGameObjectPath::RecordObjectsAfter()
{
    for (LayerRecord& record : mRecords) {
        record.pathAfter = CopyOfPath(*record.object, GetPool());
        record.layerAfter = record.object->GetLayer();
    }
    TakeFolders(mFoldersAfter);
}

// Appends to the list without clearing it, so each of the two record calls belongs once in a step.
void UndoChangeGameObjectPath::TakeFolders(std::vector<EmptyFolder>& folders) const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        return;
    }
    for (int32_t i = 0; i < scene->GetEmptyFolderCount(); ++i) {
        folders.push_back(EmptyFolder{StringObject::CreateFromCString(scene->GetEmptyFolderPath(i), GetPool()),
                                      scene->GetEmptyFolderLayer(i)});
    }
}

void UndoChangeGameObjectPath::Undo()
{
    Apply(false);
}

void UndoChangeGameObjectPath::Redo()
{
    Apply(true);
}

void UndoChangeGameObjectPath::Apply(bool after) const
{
    for (const LayerRecord& record : mRecords) {
        const Handle<StringObject>& path = after ? record.pathAfter : record.pathBefore;
        record.object->SetLayerPath(path.Valid() ? path->CString() : "");
        record.object->SetLayer(after ? record.layerAfter : record.layerBefore);
    }
    // The objects are restored through their own handles; only the folders need the scene.
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        return;
    }
    // The folder list is replaced as a whole. Without the clearing, folders of the side being left
    // would remain beside the restored ones.
    scene->ClearEmptyFolders();
    for (const EmptyFolder& folder : after ? mFoldersAfter : mFoldersBefore) {
        scene->AddEmptyFolderData(folder.path->CString(), folder.layer);
    }
}

} // namespace KS
