/*
 * Keeps an object's state before and after an edit and writes one or the other back through Apply.
 * SetBefore has to come first, because SetAfter reads the transform from the object it stored.
 */
#include "editor/UndoChangeObjectInfo.h"

namespace KS {

void UndoChangeObjectInfo::Undo()
{
    Apply(mBefore);
}

void UndoChangeObjectInfo::Redo()
{
    Apply(mAfter);
}

void UndoChangeObjectInfo::SetBefore(const Handle<GameObject>& object, const ObjectInfo& info,
                                     const Handle<StringObject>& name)
{
    mObject = object;
    if (object.Valid()) {
        mBefore = Take(*object, info, name);
    }
}

void UndoChangeObjectInfo::SetAfter(const ObjectInfo& info, const Handle<StringObject>& name)
{
    if (mObject.Valid()) {
        mAfter = Take(*mObject, info, name);
    }
}

UndoChangeObjectInfo::State UndoChangeObjectInfo::Take(const GameObject& object, const ObjectInfo& info,
                                                       const Handle<StringObject>& name)
{
    // The local values come from the object itself, not from info, so each call must be made while
    // the object is in the state to be kept.
    State state{info, object.GetLocalValues(), name};
    // Texts would point into the object's or a caller's memory.
    state.info.name = nullptr;
    state.info.layerPath = nullptr;
    return state;
}

void UndoChangeObjectInfo::Apply(const State& state) const
{
    if (!mObject.Valid()) {
        return;
    }
    mObject->UpdateInfo(state.info);
    // Must follow UpdateInfo, so that the exact values have the last word over the record's
    // floats.
    mObject->SetLocalValues(state.local);
    if (state.name.Valid() && mObject->GetName().Valid()) {
        mObject->GetName()->Set(state.name->CString());
        mObject->NoteRecordChange();
    }
}

} // namespace KS
