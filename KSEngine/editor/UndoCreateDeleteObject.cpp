#include "editor/UndoCreateDeleteObject.h"

#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoCreateDeleteObject::Undo()
{
    if (mOperation == kCreated) {
        DeleteObjects();
    } else {
        RecursiveRestore();
    }
}

void UndoCreateDeleteObject::Redo()
{
    if (mOperation != kCreated) {
        DeleteObjects();
        return;
    }
    if (!mDeleted.empty()) {
        RecursiveRestore();
        return;
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (scene.Valid()) {
        for (const Handle<GameObject>& object : mObjects) {
            scene->AddObject(object);
        }
    }
}

void UndoCreateDeleteObject::DeleteObjects()
{
    mScene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!mScene.Valid()) {
        return;
    }
    mVisited.clear();
    mDeleted.clear();
    mListed.clear();
    for (const Handle<GameObject>& object : mObjects) {
        if (object.Valid()) {
            mListed.insert(object->GetIdentifier());
        }
    }
    mLayers.Capture(*mScene);
    for (const Handle<GameObject>& object : mObjects) {
        if (!object.Valid()) {
            continue;
        }
        const Handle<GameObject>& parent = object->GetParent();
        RecursiveDelete(object, parent.Valid() ? parent->GetChildIndex(object) : -1);
    }
    mScene.Clear();
}

void UndoCreateDeleteObject::RecursiveDelete(const Handle<GameObject>& object, int32_t childIndex)
{
    if (!object.Valid()) {
        return;
    }
    const uint64_t identifier = object->GetIdentifier();
    if (mListed.count(identifier) != 0 && !mVisited.insert(identifier).second) {
        return;
    }
    // From the last child down: each removal detaches one, leaving the lower indices in place.
    for (int32_t i = object->GetChildCount() - 1; i >= 0; --i) {
        if (i < object->GetChildCount()) {
            // A copy: the removal takes the entry out of the child list.
            const Handle<GameObject> child = object->GetChildren()[size_t(i)];
            RecursiveDelete(child, i);
        }
    }
    mDeleted.emplace_back(object, object->GetParent(), childIndex);
    if (mScene.Valid()) {
        mScene->RemoveObject(object);
    }
}

void UndoCreateDeleteObject::RecursiveRestore()
{
    mScene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!mScene.Valid()) {
        return;
    }
    for (auto record = mDeleted.rbegin(); record != mDeleted.rend(); ++record) {
        if (!record->object.Valid()) {
            continue;
        }
        if (record->parent.Valid()) {
            record->object->SetParent(record->parent, record->childIndex);
        }
        // A parent that has gone brings the object back as a root, in world values.
        const bool wasRoot = record->childIndex < 0;
        if (wasRoot || (record->parent.Valid() && record->object->GetParent().Equal(record->parent))) {
            record->object->SetLocalValues(record->local);
        }
        mScene->AddObject(record->object);
    }
    mDeleted.clear();
    mLayers.Restore(*mScene);
    mLayers.Clear();
    mScene.Clear();
}

} // namespace KS
