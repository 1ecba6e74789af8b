#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/Handle.h"
#include "editor/SceneLayerRecord.h"
#include "editor/UndoChangeTransform.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

class Scene;

// Objects that were created (undone by taking them out of the scene) or
// deleted (undone by putting each back, with its descendants, under the same
// parent at the same child index). Taking created objects out detaches them,
// so that undo is recorded as a deletion and its redo restores them under
// their parents. The step holds its objects strongly, so they live while it
// is on the stack, also out of the scene.
class UndoCreateDeleteObject : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UCDO';
    enum Operation : int32_t { kCreated = 0, kDeleted = 1 };

    // One object a deletion took out, in the order taken.
    struct DeletedObjectData {
        DeletedObjectData(const Handle<GameObject>& object, const Handle<GameObject>& parent, int32_t childIndex)
            : object(object), parent(parent), childIndex(childIndex), local(object->GetLocalValues())
        {
        }
        Handle<GameObject> object;
        Handle<GameObject> parent;  // null for a root object
        int32_t childIndex = -1;    // among the parent's children; -1 for a root object
        // Re-parenting rebuilds local values from world ones, which rounds:
        // these go back on the object under its old parent.
        GameObject::LocalValues local;
    };

    void Undo() override;
    // A deletion is performed by this.
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // Before a creation that renumbers the scene's layers: undoing it gives
    // the other objects these layers back.
    void CaptureLayersBeforeCreation(const Scene& scene) { mLayersBeforeCreation.Capture(scene); }
    // Set once, after CreateCheckpoint; any value but kCreated deletes.
    void SetOperation(int32_t operation) { mOperation = operation; }
    int32_t GetOperation() const { return mOperation; }
    // Created objects, or the objects to delete with their descendants.
    void AddObject(const Handle<GameObject>& object) { mObjects.push_back(object); }
    const std::vector<Handle<GameObject>>& GetObjects() const { return mObjects; }
    // Filled by each deletion, emptied by each restore.
    const std::vector<DeletedObjectData>& GetDeletedRecords() const { return mDeleted; }

    // A creation that also reshaped another object (a path fitted around its
    // new point): undo and redo place that object as it was and became.
    void SetOwnerPlacement(const Handle<GameObject>& owner, const UndoChangeTransform::Transform& before,
                           const UndoChangeTransform::Transform& after);

    // Children first, from the last to the first, then the object itself;
    // an object this deletion took out already is passed over.
    void RecursiveDelete(const Handle<GameObject>& object, int32_t childIndex);
    // The records from the last to the first: every parent comes back before
    // its children, and siblings in increasing child index.
    void RecursiveRestore();

private:
    // The objects and their descendants out of the current scene, recorded.
    void DeleteObjects();
    // The records of the object's subtree, children first; false, recording
    // nothing, for an object this deletion took out already.
    bool RecordSubtree(const Handle<GameObject>& object, int32_t childIndex);
    // A removal leaves each object a root in world values, which writes the
    // variables its transform is bound to; a deletion changes no variable.
    void PutBackBoundVariables();

    std::vector<Handle<GameObject>> mObjects;
    std::vector<DeletedObjectData> mDeleted;
    // Only a listed object can be reached twice (also as a descendant of
    // another listed one): the others lie in trees. So only listed objects'
    // persistent identifiers are looked up, in a set as small as the list.
    std::unordered_set<uint64_t> mListed;
    std::unordered_set<uint64_t> mVisited;  // the listed ones the current deletion took out
    int32_t mOperation = kCreated;
    // A frame that removed objects renumbers the layers: a restored object
    // could then tie with a neighbour. The deletion keeps every layer.
    SceneLayerRecord mLayers;
    SceneLayerRecord mLayersBeforeCreation;  // empty unless captured
    Handle<Scene> mScene;  // the current scene, while a deletion or a restore runs
    Handle<GameObject> mOwner;  // null unless SetOwnerPlacement
    UndoChangeTransform::Transform mOwnerBefore;
    UndoChangeTransform::Transform mOwnerAfter;
};

} // namespace KS
