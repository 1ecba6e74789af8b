#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "editor/UndoManager.h"

namespace KS {

class Action;
class ActionSequence;
class GameObject;

// One action added to, removed from or moved within a sequence, or moved to
// another sequence. Every action it puts back keeps the enabled flag it had.
class UndoChangeActionSequence : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UACS';
    enum Operation : int32_t { kAdded = 0, kRemoved = 1, kMovedWithin = 2, kMovedToSequence = 3 };

    // For a move to another sequence, before the move: the source and the
    // action that leaves it, which undo puts back (not a copy re-aimed back).
    void SetMoveSource(const Handle<GameObject>& object, const Handle<ActionSequence>& sequence, int32_t index);
    // The target of that move, before SetObject.
    void SetMoveTarget(const Handle<GameObject>& otherObject, const Handle<ActionSequence>& otherSequence);
    // Added: after the insertion, both indices the insertion's. Removed:
    // before the removal. Moved within: after the move, from index to
    // otherIndex. Moved to another sequence: after the move, the source
    // index and the target index. The action is the one at otherIndex.
    void SetObject(const Handle<ActionSequence>& sequence, int32_t index, int32_t otherIndex, Operation operation);

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    const Handle<Action>& GetAction() const { return mAction; }

private:
    // The move's source loses its action only within one object (or none
    // owning both) or when it has an owner object: the catalogue keeps its own.
    bool SourceGaveItsAction() const;
    static void Insert(const Handle<ActionSequence>& sequence, const Handle<Action>& action, int32_t index,
                       bool enabled);

    Handle<ActionSequence> mSequence;
    Handle<ActionSequence> mOtherSequence;
    Handle<GameObject> mObject;
    Handle<GameObject> mOtherObject;
    int32_t mIndex = 0;
    int32_t mOtherIndex = 0;
    int32_t mOperation = kAdded;
    Handle<Action> mAction;
    bool mEnabled = true;
    Handle<Action> mSourceAction;  // the moved-away original
    bool mSourceEnabled = true;
};

} // namespace KS
