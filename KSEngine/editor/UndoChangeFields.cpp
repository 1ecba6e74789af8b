#include "editor/UndoChangeFields.h"

namespace KS {

void UndoChangeFields::Shutdown()
{
    mBefore = OwnedFields();
    mAfter = OwnedFields();
    mComponent.Clear();
}

void UndoChangeFields::Undo()
{
    Apply(mBefore);
}

void UndoChangeFields::Redo()
{
    Apply(mAfter);
}

void UndoChangeFields::Apply(const OwnedFields& fields) const
{
    // Straight to the component: the copies' modified marks are not the edit's.
    if (mComponent.Valid() && !fields.Empty()) {
        mComponent->UpdateInfo(fields.Cells());
    }
}

} // namespace KS
