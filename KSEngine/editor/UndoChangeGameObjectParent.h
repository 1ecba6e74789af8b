#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// One re-parenting, with the object's place in the old and the new child
// list. Re-parenting rebuilds local values from world ones, which rounds, so
// each side also keeps the exact local values the object had there.
class UndoChangeGameObjectParent : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UGOP';

    // The object where it is now, before the move.
    void SetBefore(const Handle<GameObject>& object);
    // Where the move put it: the index the command passed on (-1 appends).
    void SetAfter(const Handle<GameObject>& parent, int32_t index);

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    const Handle<GameObject>& GetOldParent() const { return mOld.parent; }
    int32_t GetOldIndex() const { return mOld.index; }
    const Handle<GameObject>& GetNewParent() const { return mNew.parent; }
    int32_t GetNewIndex() const { return mNew.index; }

private:
    struct Place {
        Handle<GameObject> parent;  // null for a root
        int32_t index = 0;          // in the parent's child list; 0 for a root
        GameObject::LocalValues local;
    };
    void Apply(const Place& place) const;

    Handle<GameObject> mObject;
    Place mOld;
    Place mNew;
};

} // namespace KS
