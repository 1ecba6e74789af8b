/*
 * Writes an object's recorded enabled and locked values back: Undo passes the before pair and Redo
 * the after pair to the shared Apply, which skips a flag whose two values are equal.
 */
#include "editor/UndoEnableDisableObject.h"

namespace KS {

void UndoEnableDisableObject::Init()
{
    Checkpoint::Init();
    mEnabledBefore = false;
    mEnabledAfter = false;
    mLockedBefore = false;
    mLockedAfter = false;
}

void UndoEnableDisableObject::Undo()
{
    Apply(mEnabledBefore, mLockedBefore);
}

void UndoEnableDisableObject::Redo()
{
    Apply(mEnabledAfter, mLockedAfter);
}

void UndoEnableDisableObject::Apply(bool enabled, bool locked) const
{
    // With an invalid handle there is nothing to write to, so the step does nothing.
    if (!mObject.Valid()) {
        return;
    }
    if (mEnabledBefore != mEnabledAfter) {
        mObject->SetEnabledFlag(enabled);
    }
    if (mLockedBefore != mLockedAfter) {
        mObject->SetLocked(locked);
    }
}

} // namespace KS
