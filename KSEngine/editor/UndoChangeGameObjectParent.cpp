#include "editor/UndoChangeGameObjectParent.h"

namespace KS {

void UndoChangeGameObjectParent::SetBefore(const Handle<GameObject>& object)
{
    mObject = object;
    mOld.parent = object->GetParent();
    mOld.index = mOld.parent.Valid() ? mOld.parent->GetChildIndex(object) : 0;
    mOld.local = object->GetLocalValues();
}

void UndoChangeGameObjectParent::SetAfter(const Handle<GameObject>& parent, int32_t index)
{
    mNew.parent = parent;
    mNew.index = index;
    mNew.local = mObject->GetLocalValues();
}

void UndoChangeGameObjectParent::Undo()
{
    // The old place is where the child stood. Within one parent a move takes
    // the place to insert before, one further on past the child's own.
    Place place = mOld;
    if (mObject.Valid() && place.parent.Valid() && place.parent.Equal(mObject->GetParent()) &&
        place.index > place.parent->GetChildIndex(mObject)) {
        ++place.index;
    }
    Apply(place);
}

void UndoChangeGameObjectParent::Redo()
{
    Apply(mNew);
}

void UndoChangeGameObjectParent::Apply(const Place& place) const
{
    if (!mObject.Valid()) {
        return;
    }
    mObject->SetParent(place.parent, place.index);
    mObject->SetLocalValues(place.local);
}

} // namespace KS
