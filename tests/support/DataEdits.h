#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {
class Snapshot;
} // namespace KS

class EditorTestRoot;

// Edits of snapshots on an editor test root, each recorded on its undo stack
// as the snapshot commands record it: the step filled through its setters and
// pushed. Variables and lists are edited through their commands.
class DataEdits {
public:
    explicit DataEdits(const EditorTestRoot& root) : mRoot(root) {}

    // Snapshots of the current scene: "Record Snapshot", "Delete Snapshot",
    // "Update Snapshot", "Rename Snapshot".
    KS::Handle<KS::Snapshot> RecordSnapshot() const;
    void DeleteSnapshot(int32_t index) const;
    void UpdateSnapshot(const KS::Handle<KS::Snapshot>& snapshot) const;
    void RenameSnapshot(const KS::Handle<KS::Snapshot>& snapshot, const char* name) const;

private:
    const EditorTestRoot& mRoot;
};
