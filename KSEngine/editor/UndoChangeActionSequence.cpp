/*
 * Replays one edit of an action list backwards or forwards by index, so undo expects the list as
 * the edit left it and redo as it was before. SetObject reads the action and its flag out of
 * whichever sequence holds it at that moment, which is why the setters depend on when they are
 * called. Undo and Redo do nothing once a sequence they need is no longer valid.
 */
#include "editor/UndoChangeActionSequence.h"

#include "actions/Action.h"
#include "actions/ActionSequence.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

bool EnabledAt(const Handle<ActionSequence>& sequence, int32_t index)
{
    // An invalid sequence or an index without a record counts as enabled, the same default both
    // flags start with.
    const ActionSequence::ActionRecord* record = sequence.Valid() ? sequence->GetRecord(index) : nullptr;
    return record == nullptr || record->enabled;
}

} // namespace

void UndoChangeActionSequence::SetMoveSource(const Handle<GameObject>& object, const Handle<ActionSequence>& sequence,
                                             int32_t index)
{
    mObject = object;
    mSourceAction = sequence.Valid() ? sequence->GetAction(index) : Handle<Action>();
    mSourceEnabled = EnabledAt(sequence, index);
}

void UndoChangeActionSequence::SetMoveTarget(const Handle<GameObject>& otherObject,
                                             const Handle<ActionSequence>& otherSequence)
{
    mOtherObject = otherObject;
    mOtherSequence = otherSequence;
}

void UndoChangeActionSequence::SetObject(const Handle<ActionSequence>& sequence, int32_t index, int32_t otherIndex,
                                         Operation operation)
{
    mSequence = sequence;
    mIndex = index;
    mOtherIndex = otherIndex;
    mOperation = operation;
    // Only a move to another sequence leaves the action there, so mOtherSequence must already be
    // set or the action stays null.
    const Handle<ActionSequence>& holder = operation == kMovedToSequence ? mOtherSequence : mSequence;
    mAction = holder.Valid() ? holder->GetAction(otherIndex) : Handle<Action>();
    mEnabled = EnabledAt(holder, otherIndex);
}

bool UndoChangeActionSequence::SourceGaveItsAction() const
{
    // False only for an invalid source object that differs from the target's: undo then just
    // removes the target's action, and redo just inserts it.
    return mObject.Equal(mOtherObject) || mObject.Valid();
}

void UndoChangeActionSequence::Insert(const Handle<ActionSequence>& sequence, const Handle<Action>& action,
                                      int32_t index, bool enabled)
{
    // Inserted first, because the flag is set by index and must land on this action.
    sequence->InsertAction(action, index);
    sequence->SetEnabled(index, enabled);
}

void UndoChangeActionSequence::Undo()
{
    if (!mSequence.Valid()) {
        return;
    }
    switch (mOperation) {
    case kAdded:
        mSequence->RemoveAction(mIndex);
        break;
    case kRemoved:
        Insert(mSequence, mAction, mIndex, mEnabled);
        break;
    case kMovedWithin:
        // A move from 2 to 5 is undone as 5 to 2 and redone as 2 to 5.
        mSequence->MoveAction(mOtherIndex, mIndex);
        break;
    case kMovedToSequence:
        if (!mOtherSequence.Valid()) {
            return;
        }
        mOtherSequence->RemoveAction(mOtherIndex);
        if (SourceGaveItsAction() && mSourceAction.Valid()) {
            Insert(mSequence, mSourceAction, mIndex, mSourceEnabled);
        }
        break;
    default:
        break;
    }
}

void UndoChangeActionSequence::Redo()
{
    if (!mSequence.Valid()) {
        return;
    }
    switch (mOperation) {
    case kAdded:
        Insert(mSequence, mAction, mIndex, mEnabled);
        break;
    case kRemoved:
        mSequence->RemoveAction(mIndex);
        break;
    case kMovedWithin:
        mSequence->MoveAction(mIndex, mOtherIndex);
        break;
    case kMovedToSequence:
        if (!mOtherSequence.Valid()) {
            return;
        }
        // The same test as in undo, so a source that kept its action does not lose it here.
        if (SourceGaveItsAction()) {
            mSequence->RemoveAction(mIndex);
        }
        Insert(mOtherSequence, mAction, mOtherIndex, mEnabled);
        break;
    default:
        break;
    }
}

} // namespace KS
