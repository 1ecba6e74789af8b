/*
 * Takes objects with their descendants out of the current scene and puts them back, for creations
 * and deletions alike. DeleteObjects records each subtree before removing it; RecursiveRestore
 * walks the records backwards and then empties them, so it brings back only what the last deletion
 * recorded. A creation deletes in Undo and restores in Redo, a deletion the other way round. The
 * scene handle is set only while one of these two runs.
 */
#include "editor/UndoCreateDeleteObject.h"

#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoCreateDeleteObject::Undo()
{
    if (mOperation == kCreated) {
        DeleteObjects();
        // DeleteObjects has cleared mScene by now, so the scene is looked up again.
        if (Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool()); scene.Valid()) {
            mLayersBeforeCreation.Restore(*scene);
        }
        if (mOwner.Valid()) {
            mOwnerBefore.WriteTo(*mOwner);
        }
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
    // The owner is placed before the objects return, mirroring Undo, which places it after they
    // have left.
    if (mOwner.Valid()) {
        mOwnerAfter.WriteTo(*mOwner);
    }
    // Records left by an Undo carry parents and child indices, so they take precedence; without
    // any, the objects are simply added to the scene.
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

void UndoCreateDeleteObject::SetOwnerPlacement(const Handle<GameObject>& owner,
                                               const UndoChangeTransform::Transform& before,
                                               const UndoChangeTransform::Transform& after)
{
    mOwner = owner;
    mOwnerBefore = before;
    mOwnerAfter = after;
}

void UndoCreateDeleteObject::DeleteObjects()
{
    mScene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!mScene.Valid()) {
        return;
    }
    // These sets describe a single deletion. Entries left from an earlier one would make
    // RecordSubtree pass over objects that are in the scene again.
    mVisited.clear();
    mDeleted.clear();
    mListed.clear();
    // The list must be complete before the first subtree is recorded, since an object listed late
    // can be reached earlier as a descendant.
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
        // The index is read on each turn, after the earlier removals. With siblings A, B, C and A
        // and B listed, A records 0 and then B also records 0; restoring backwards puts B at 0,
        // then A at 0, which gives A, B, C again.
        const Handle<GameObject>& parent = object->GetParent();
        RecursiveDelete(object, parent.Valid() ? parent->GetChildIndex(object) : -1);
    }
    PutBackBoundVariables();
    mScene.Clear();
}

void UndoCreateDeleteObject::PutBackBoundVariables()
{
    // From the last record to the first: a variable bound in two subtrees ends
    // with the value the first record read, before any removal wrote it.
    for (auto record = mDeleted.rbegin(); record != mDeleted.rend(); ++record) {
        if (!record->object.Valid()) {
            continue;
        }
        for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
            // An identifier of 0 means that this transform value is bound to no variable.
            if (record->local.variableIdentifiers[i] != 0) {
                record->object->GetTransformValue(GameObject::TransformIndex(i)).Set(record->local.values[i], GetPool());
            }
        }
    }
}

void UndoCreateDeleteObject::RecursiveDelete(const Handle<GameObject>& object, int32_t childIndex)
{
    // Recording comes first because the removal detaches the objects, and their parents and child
    // indices would be lost.
    if (!RecordSubtree(object, childIndex)) {
        return;
    }
    // One removal takes the subtree out, each descendant detached from its
    // parent, as removing them one by one would, without searching every
    // parent's child list once per child.
    if (mScene.Valid()) {
        mScene->RemoveObject(object);
    }
}

bool UndoCreateDeleteObject::RecordSubtree(const Handle<GameObject>& object, int32_t childIndex)
{
    if (!object.Valid()) {
        return false;
    }
    const uint64_t identifier = object->GetIdentifier();
    // If a parent and its child are both listed, the parent's turn enters the child in mVisited,
    // and the child's own turn then stops here without a second record. Unlisted objects skip the
    // insertion.
    if (mListed.count(identifier) != 0 && !mVisited.insert(identifier).second) {
        return false;
    }
    // From the last child down, as their removals would go.
    for (int32_t i = object->GetChildCount() - 1; i >= 0; --i) {
        // A parent with children 0 and 1 gives the records child 1, child 0, parent; read
        // backwards, the parent comes first and each child finds its index free.
        RecordSubtree(object->GetChildren()[size_t(i)], i);
    }
    mDeleted.emplace_back(object, object->GetParent(), childIndex);
    return true;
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
        // This follows SetParent, which recomputes the local values from world ones. If the old
        // parent is gone or was not accepted, the recorded values would be relative to the wrong
        // space and are left out.
        if (wasRoot || (record->parent.Valid() && record->object->GetParent().Equal(record->parent))) {
            record->object->SetLocalValues(record->local);
        }
        mScene->AddObject(record->object);
    }
    mDeleted.clear();
    // The layers wait until every object is back in the scene, so that restored ones get theirs as
    // well.
    mLayers.Restore(*mScene);
    mLayers.Clear();
    mScene.Clear();
}

} // namespace KS
