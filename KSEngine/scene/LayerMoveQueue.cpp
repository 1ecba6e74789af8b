/*
 * Stores queued layer moves compactly: the texts of all moves share one string, their objects
 * share one list, and each move holds offsets and lengths into both. Add appends to the shared
 * storage, and Get builds a view that points into it, so a view must not be used after a later Add
 * or Clear.
 */
#include "scene/LayerMoveQueue.h"

#include <utility>

#include "scene/GameObject.h"

namespace KS {

void LayerMoveQueue::Add(std::string_view source, const std::optional<std::string_view>& target, uint64_t targetID,
                         bool below, const Handle<GameObject>& stripRoot)
{
    Move move;
    // Offsets stay right when the string reallocates, where pointers would not. In an empty queue,
    // source "A/B" starts at 0 and target "C" at 4, after the terminator that lets each text serve
    // as a C string.
    move.source = mTexts.size();
    move.sourceLength = source.size();
    mTexts.append(source).push_back('\0');
    if (target.has_value()) {
        move.hasTarget = true;
        move.target = mTexts.size();
        move.targetLength = target->size();
        mTexts.append(*target).push_back('\0');
    }
    move.targetID = targetID;
    move.below = below;
    // Level by level: the strip takes each object alone, so any order of the
    // subtree serves, and the walk needs no stack.
    move.firstObject = mObjects.size();
    if (stripRoot.Valid()) {
        mObjects.push_back(stripRoot);
        // The list is its own work queue: children appended here are visited later by the same
        // loop. It goes by index because push_back may reallocate the list.
        for (size_t i = move.firstObject; i < mObjects.size(); ++i) {
            const GameObject& object = *mObjects[i];
            for (const Handle<GameObject>& child : object.GetChildren()) {
                // A copy of an invalid handle is null: one validity test a child.
                Handle<GameObject> copy(child);
                if (copy.Get() != nullptr) {
                    mObjects.push_back(std::move(copy));
                }
            }
        }
    }
    move.objectCount = mObjects.size() - move.firstObject;
    mMoves.push_back(move);
}

std::optional<std::string_view> LayerMoveQueue::TargetPath(size_t index) const
{
    const Move& move = mMoves[index];
    if (!move.hasTarget) {
        return std::nullopt;
    }
    return std::string_view(mTexts).substr(move.target, move.targetLength);
}

LayerMoveQueue::View LayerMoveQueue::Get(size_t index) const
{
    const Move& move = mMoves[index];
    View view;
    view.sourcePath = SourcePath(index);
    view.sourceText = SourceText(index);
    view.targetPath = TargetPath(index);
    view.targetText = move.hasTarget ? mTexts.c_str() + move.target : nullptr;
    view.targetID = move.targetID;
    view.below = move.below;
    view.stripObjects = StripObjects(index);
    return view;
}

void LayerMoveQueue::LetGo(size_t index)
{
    const Move& move = mMoves[index];
    for (size_t i = move.firstObject; i < move.firstObject + move.objectCount; ++i) {
        // The slot itself stays, because later moves find their objects by position.
        mObjects[i].Clear();
    }
}

void LayerMoveQueue::DropFront(size_t count)
{
    if (count >= mMoves.size()) {
        Clear();
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        LetGo(i);
    }
    // Texts and object slots of the dropped moves remain, since the offsets of the others count
    // from the start; Clear empties them once no move is left.
    mMoves.erase(mMoves.begin(), mMoves.begin() + std::ptrdiff_t(count));
}

void LayerMoveQueue::Clear()
{
    mMoves.clear();
    mTexts.clear();
    mObjects.clear();
}

void LayerMoveQueue::Swap(LayerMoveQueue& other) noexcept
{
    mMoves.swap(other.mMoves);
    mTexts.swap(other.mTexts);
    mObjects.swap(other.mObjects);
}

} // namespace KS
