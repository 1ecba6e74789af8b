#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "assets/ImageAsset.h"
#include "core/StringObject.h"
#include "editor/UndoManager.h"
#include "scene/Snapshot.h"

namespace KS {

// One snapshot recorded, deleted, updated or renamed. Unlike the data steps
// it holds the live snapshot, so a deleted one comes back as the same object
// with its identifier; additions and deletions act on the current scene of
// the step's root, updates and renames on the held snapshot wherever it is.
// An update's thumbnails go back and forth with it when set; the others
// keep the scene's thumbnail as it is.
class UndoChangeSnapshot : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'USNP';
    enum Operation : int32_t { kRecorded = 0, kDeleted = 1, kUpdated = 2, kRenamed = 3 };

    void Init() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // Recorded: after it was added, so the index is its place. Deleted:
    // before it goes. Updated: before it re-records (a copy of it now).
    // Renamed: before the new name is set (its name now).
    void SetSnapshot(const Handle<Snapshot>& snapshot, Operation operation);
    // An update's state after.
    void SetUpdated(const Handle<Snapshot>& snapshot);
    // A rename's new name.
    void SetNameChange(const char* name);
    // An update's thumbnail before and after (null: none), filed in the
    // current scene under the snapshot's identifier.
    void SetThumbnails(const Handle<ImageAsset>& before, const Handle<ImageAsset>& after);

    // -1 when the snapshot was not in the current scene.
    int32_t GetIndex() const { return mIndex; }

private:
    // Undo and redo are one road: redo takes the after state, undo the before one.
    void Apply(bool redo) const;
    void Insert() const;
    void Delete() const;
    Handle<Snapshot> CopyOf(const Handle<Snapshot>& snapshot) const;

    Operation mOperation = kRecorded;
    Handle<Snapshot> mSnapshot;
    int32_t mIndex = -1;
    Handle<Snapshot> mBefore;  // kUpdated: objects of the step's own
    Handle<Snapshot> mAfter;
    Handle<ImageAsset> mThumbnailBefore;
    Handle<ImageAsset> mThumbnailAfter;
    bool mThumbnails = false;
    Handle<StringObject> mOldName;
    Handle<StringObject> mNewName;
};

} // namespace KS
