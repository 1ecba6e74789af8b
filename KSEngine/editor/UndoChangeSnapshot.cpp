/*
 * Records one snapshot operation and replays it through Apply, where undo and redo differ only in
 * which side they take. Recording and deletion are opposites, so they share Insert and Delete with
 * the roles swapped. Updates copy a kept state into the held snapshot, and renames set one of two
 * strings. SetSnapshot comes first; SetUpdated, SetThumbnails or SetNameChange then add the after
 * side.
 */
#include "editor/UndoChangeSnapshot.h"

#include "core/ObjectTracker.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoChangeSnapshot::Init()
{
    Checkpoint::Init();
    mOperation = kRecorded;
    mIndex = -1;
    // Both strings are made here so that SetSnapshot and SetNameChange can write into them without
    // a null check; Init therefore has to run before either.
    mOldName = StringObject::CreateFromCString("", GetPool());
    mNewName = StringObject::CreateFromCString("", GetPool());
}

Handle<Snapshot> UndoChangeSnapshot::CopyOf(const Handle<Snapshot>& snapshot) const
{
    Handle<Snapshot> copy(ObjectTracker::GetInstance()->CreateObject<Snapshot>(GetPool()));
    copy->CopyFrom(snapshot);
    return copy;
}

void UndoChangeSnapshot::SetSnapshot(const Handle<Snapshot>& snapshot, Operation operation)
{
    mSnapshot = snapshot;
    mOperation = operation;
    if (!snapshot.Valid()) {
        return;
    }
    switch (operation) {
    case kRecorded:
    case kDeleted: {
        Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
        // Stays -1 without a scene, and Insert and Delete then refuse to act.
        mIndex = scene.Valid() ? scene->FindSnapshotIndex(snapshot->GetIdentifier()) : -1;
        break;
    }
    case kUpdated:
        // A separate object is needed, since mSnapshot is the live one and changes when it records
        // again.
        mBefore = CopyOf(snapshot);
        break;
    case kRenamed:
        mOldName->Set(snapshot->GetName().Valid() ? snapshot->GetName()->CString() : "");
        break;
    default:
        break;
    }
}

void UndoChangeSnapshot::SetUpdated(const Handle<Snapshot>& snapshot)
{
    if (snapshot.Valid()) {
        mAfter = CopyOf(snapshot);
    }
}

void UndoChangeSnapshot::SetThumbnails(const Handle<ImageAsset>& before, const Handle<ImageAsset>& after)
{
    mThumbnailBefore = before;
    mThumbnailAfter = after;
    mThumbnails = true;
}

void UndoChangeSnapshot::SetNameChange(const char* name)
{
    mNewName->Set(name);
}

void UndoChangeSnapshot::Insert() const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    // An index equal to the count is allowed and means the end: with 3 snapshots, 3 appends and 4
    // is refused.
    if (scene.Valid() && mSnapshot.Valid() && mIndex >= 0 && mIndex <= scene->GetSnapshotCount()) {
        scene->InsertSnapshot(mSnapshot, mIndex);
    }
}

void UndoChangeSnapshot::Delete() const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    // Only the held snapshot: the list may have changed by roads that keep no undo.
    if (scene.Valid() && mSnapshot.Valid() && mIndex >= 0 && mIndex < scene->GetSnapshotCount() &&
        scene->GetSnapshotIdentifier(mIndex) == mSnapshot->GetIdentifier()) {
        scene->DeleteSnapshot(mIndex);
    }
}

void UndoChangeSnapshot::Undo()
{
    Apply(false);
}

void UndoChangeSnapshot::Redo()
{
    Apply(true);
}

void UndoChangeSnapshot::Apply(bool redo) const
{
    switch (mOperation) {
    case kRecorded:
        redo ? Insert() : Delete();
        break;
    case kDeleted:
        redo ? Delete() : Insert();
        break;
    case kUpdated:
        // Copies into the live snapshot instead of replacing it, so the object and the handles to
        // it stay the same.
        if (const Handle<Snapshot>& state = redo ? mAfter : mBefore; mSnapshot.Valid() && state.Valid()) {
            mSnapshot->CopyFrom(state);
        }
        // Separate from the state copy above: thumbnails are filed in the scene, so this part
        // needs a current scene while the copy does not.
        if (Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
            mThumbnails && scene.Valid() && mSnapshot.Valid()) {
            const Handle<ImageAsset>& thumbnail = redo ? mThumbnailAfter : mThumbnailBefore;
            if (thumbnail.Valid()) {
                scene->AddSnapshotImage(thumbnail, mSnapshot->GetIdentifier());
            } else {
                // A null thumbnail means there was none on that side, so the one filed now has to
                // go.
                scene->RemoveSnapshotImage(mSnapshot->GetIdentifier());
            }
        }
        break;
    case kRenamed:
        if (mSnapshot.Valid()) {
            mSnapshot->SetName((redo ? mNewName : mOldName)->CString());
        }
        break;
    default:
        break;
    }
}

} // namespace KS
