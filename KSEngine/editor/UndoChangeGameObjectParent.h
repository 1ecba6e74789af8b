#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// Re-parentings made one after another by one command (a drop of many rows),
// each with the object's place in the old and the new child list. Re-parenting
// rebuilds local values from world ones, which rounds, so each side also keeps
// the exact local values the object had there. Undo takes the moves back
// newest first, Redo makes them again in order.
class UndoChangeGameObjectParent : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UGOP';

    // A further move: the object where it is now, before it moves.
    void AddBefore(const Handle<GameObject>& object);
    // Where the move last added put it: the index the command passed on (-1 appends).
    void SetAfter(const Handle<GameObject>& parent, int32_t index);
    // The move last added did not happen.
    void DropLast();

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    size_t GetMoveCount() const { return mMoves.size(); }
    // Of the first move; empty places without one.
    const Handle<GameObject>& GetOldParent() const { return First().from.parent; }
    int32_t GetOldIndex() const { return First().from.index; }
    const Handle<GameObject>& GetNewParent() const { return First().to.parent; }
    int32_t GetNewIndex() const { return First().to.index; }

private:
    struct Place {
        Handle<GameObject> parent;  // null for a root
        int32_t index = 0;          // in the parent's child list; 0 for a root
        GameObject::LocalValues local;
    };
    struct Move {
        Handle<GameObject> object;
        Place from;
        Place to;
    };
    const Move& First() const;
    static void Apply(const Handle<GameObject>& object, const Place& place);

    std::vector<Move> mMoves;  // in the order made
};

} // namespace KS
