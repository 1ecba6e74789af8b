/*
 * Compares an object's animation at two moments and records the difference. Begin captures the
 * state and what the image shows into mBefore; Commit captures both again and moves the two pairs
 * into one step. IsOpen ties the bracket to the scene it began in.
 */
#include "editor/FrameAnimationUndoBracket.h"

#include <utility>

#include "core/RootServices.h"
#include "editor/UndoChangeFrameAnimation.h"
#include "editor/UndoManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

struct FrameAnimationUndoBracket::Capture {
    UndoChangeFrameAnimation::State state;
    UndoChangeFrameAnimation::Shown shown;
};

FrameAnimationUndoBracket::FrameAnimationUndoBracket() : mBefore(std::make_unique<Capture>()) {}

// Defined here because destroying the unique_ptr needs the complete Capture type.
FrameAnimationUndoBracket::~FrameAnimationUndoBracket() = default;

uint64_t FrameAnimationUndoBracket::CurrentSceneID(int32_t pool)
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(pool));
    return scene.Valid() ? scene->GetUniqueID() : 0;
}

bool FrameAnimationUndoBracket::IsOpen(int32_t pool) const
{
    // A bracket from another scene counts as closed, so Begin may overwrite it and Commit drops
    // it.
    return mObjectID != 0 && mSceneID == CurrentSceneID(pool);
}

void FrameAnimationUndoBracket::Begin(int32_t pool, uint64_t objectID, const char* name)
{
    if (IsOpen(pool)) {
        return;
    }
    // A running game's objects, in pools of their own, keep no undo.
    Handle<FrameAnimationComponent> animation = UndoChangeFrameAnimation::State::GetAnimation(objectID);
    if (!animation.Valid() || animation->GetPool() != pool) {
        return;
    }
    mObjectID = objectID;
    mSceneID = CurrentSceneID(pool);
    mName = name != nullptr ? name : "";
    mBefore->state.CaptureFromObject(objectID);
    mBefore->shown.CaptureFromObject(objectID);
}

void FrameAnimationUndoBracket::Commit(int32_t pool)
{
    if (!IsOpen(pool)) {
        mObjectID = 0;
        return;
    }
    // Cleared before the returns below, so every way out leaves the bracket closed.
    const uint64_t objectID = std::exchange(mObjectID, 0);
    UndoChangeFrameAnimation::State after;
    after.CaptureFromObject(objectID);
    Handle<UndoManager> undo = RootServices(pool).Get<UndoManager>();
    // Only the states are compared; a difference in what the image shows makes no step by itself.
    if (after.Equals(mBefore->state) || !undo.Valid()) {
        return;
    }
    Handle<UndoChangeFrameAnimation> step = UndoManager::CreateCheckpoint<UndoChangeFrameAnimation>(mName.c_str(), pool);
    if (!step.Valid()) {
        return;
    }
    // What the edits leave the image showing belongs to the step: derived
    // in a later frame, it would land on whatever step is current then.
    UndoChangeFrameAnimation::Shown::ShowEditedFrame(objectID);
    UndoChangeFrameAnimation::Shown shown;
    // Captured after ShowEditedFrame, so that redo has the edited frame to show.
    shown.CaptureFromObject(objectID);
    step->Set(objectID, std::move(mBefore->state), std::move(after), std::move(mBefore->shown), std::move(shown));
    *mBefore = Capture();
    undo->SetUndoCheckpoint(step);
}

} // namespace KS
