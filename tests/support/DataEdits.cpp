/*
 * Makes snapshot edits that can be undone, pairing each change to the scene or snapshot with a
 * step on the undo stack. What differs between the edits is when the step is filled: a recorded
 * snapshot must exist first, while deletion and renaming fill and push the step before the change,
 * and an update fills it on both sides.
 */
#include "support/DataEdits.h"

#include "editor/UndoChangeSnapshot.h"
#include "editor/UndoManager.h"
#include "scene/Scene.h"
#include "scene/Snapshot.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::UndoChangeSnapshot;
using KS::UndoManager;

} // namespace

Handle<KS::Snapshot> DataEdits::RecordSnapshot() const
{
    KS::Scene& scene = *mRoot.Scene();
    const uint64_t identifier = scene.CaptureSnapshot(-1);
    // The capture returns an identifier, while GetSnapshot takes an index, hence the lookup in
    // between.
    Handle<KS::Snapshot> snapshot = scene.GetSnapshot(scene.FindSnapshotIndex(identifier));
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Record Snapshot", mRoot.Pool());
    step->SetSnapshot(snapshot, UndoChangeSnapshot::kRecorded);
    mRoot.Undo().SetUndoCheckpoint(step);
    return snapshot;
}

void DataEdits::DeleteSnapshot(int32_t index) const
{
    KS::Scene& scene = *mRoot.Scene();
    // An index without a snapshot leaves both scene and undo stack untouched.
    if (!scene.GetSnapshot(index).Valid()) {
        return;
    }
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Delete Snapshot", mRoot.Pool());
    step->SetSnapshot(scene.GetSnapshot(index), UndoChangeSnapshot::kDeleted);
    mRoot.Undo().SetUndoCheckpoint(step);
    // Comes last, because the step above still needs the index to find the snapshot.
    scene.DeleteSnapshot(index);
}

void DataEdits::UpdateSnapshot(const Handle<KS::Snapshot>& snapshot) const
{
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Update Snapshot", mRoot.Pool());
    step->SetSnapshot(snapshot, UndoChangeSnapshot::kUpdated);
    snapshot->Update(mRoot.Scene());
    // Given again after Update, so the step meets the snapshot in its old and its new state.
    step->SetUpdated(snapshot);
    mRoot.Undo().SetUndoCheckpoint(step);
}

void DataEdits::RenameSnapshot(const Handle<KS::Snapshot>& snapshot, const char* name) const
{
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Rename Snapshot", mRoot.Pool());
    step->SetSnapshot(snapshot, UndoChangeSnapshot::kRenamed);
    // Set while the snapshot still carries its old name.
    step->SetNameChange(name);
    mRoot.Undo().SetUndoCheckpoint(step);
    snapshot->SetName(name);
}
