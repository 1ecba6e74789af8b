/*
 * Records re-parentings and replays them in either direction. AddBefore opens a move with the old
 * place, then SetAfter completes that move or DropLast discards it, so the calls belong in pairs
 * around each re-parenting.
 */
#include "editor/UndoChangeGameObjectParent.h"

namespace KS {

void UndoChangeGameObjectParent::AddBefore(const Handle<GameObject>& object)
{
    Move& move = mMoves.emplace_back();
    move.object = object;
    move.from.parent = object->GetParent();
    move.from.index = move.from.parent.Valid() ? move.from.parent->GetChildIndex(object) : 0;
    move.from.local = object->GetLocalValues();
}

// Call it once the object has moved, as the local values are read from the object now.
void UndoChangeGameObjectParent::SetAfter(const Handle<GameObject>& parent, int32_t index)
{
    if (mMoves.empty()) {
        return;
    }
    Move& move = mMoves.back();
    move.to.parent = parent;
    move.to.index = index;
    move.to.local = move.object->GetLocalValues();
}

void UndoChangeGameObjectParent::DropLast()
{
    if (!mMoves.empty()) {
        mMoves.pop_back();
    }
}

const UndoChangeGameObjectParent::Move& UndoChangeGameObjectParent::First() const
{
    // Lets the getters return references even when there are no moves.
    static const Move kNone;
    return mMoves.empty() ? kNone : mMoves.front();
}

void UndoChangeGameObjectParent::Undo()
{
    for (auto move = mMoves.rbegin(); move != mMoves.rend(); ++move) {
        // The old place is where the child stood. Within one parent a move takes
        // the place to insert before, one further on past the child's own.
        Place place = move->from;
        // With children C A B, where C came from index 2, C now stands at 0; 2 is greater, so it
        // is inserted before 3, after B. With B C A, where A came from 0, A stands at 2 and the
        // index stays 0.
        if (move->object.Valid() && place.parent.Valid() && place.parent.Equal(move->object->GetParent()) &&
            place.index > place.parent->GetChildIndex(move->object)) {
            ++place.index;
        }
        Apply(move->object, place);
    }
}

void UndoChangeGameObjectParent::Redo()
{
    for (const Move& move : mMoves) {
        Apply(move.object, move.to);
    }
}

void UndoChangeGameObjectParent::Apply(const Handle<GameObject>& object, const Place& place)
{
    if (!object.Valid()) {
        return;
    }
    object->SetParent(place.parent, place.index);
    // Must follow SetParent, which rebuilds the local values and would overwrite these.
    object->SetLocalValues(place.local);
}

} // namespace KS
