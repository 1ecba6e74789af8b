#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Handle.h"
#include "data/VariableRecord.h"
#include "data/VariableSource.h"

namespace KS {
class ListDatabase;
class Snapshot;
class VariableDatabase;
} // namespace KS

class EditorTestRoot;

// Edits of variables, lists and snapshots on an editor test root, each
// recorded on its undo stack as the data commands record it: the step filled
// through its setters, pushed, merged where the commands merge.
class DataEdits {
public:
    explicit DataEdits(const EditorTestRoot& root) : mRoot(root) {}

    // Variables: "Add Variable", "Change Value", "Rename Variable" (merged per
    // variable while open), "Delete Variable", and a reorder, "Delete
    // variable" when it leaves one variable out (missing), else "Change variables".
    uint64_t AddVariable(KS::VariableDatabase& database, KS::VariableSource source, const char* name) const;
    void SetVariableValue(KS::VariableDatabase& database, KS::VariableSource source, uint64_t id, double value) const;
    void RenameVariable(KS::VariableDatabase& database, KS::VariableSource source, uint64_t id,
                        const char* name) const;
    void RemoveVariable(KS::VariableDatabase& database, KS::VariableSource source, uint64_t id) const;
    void ReorderVariables(KS::VariableDatabase& database, KS::VariableSource source,
                          const std::vector<KS::VariableRecord>& before, const std::vector<KS::VariableRecord>& after,
                          uint64_t missing) const;

    // Lists: "Create list", "Remove list", and a change of rows, cells or
    // name made by change; with merging (a rename, a cell's text) it joins
    // the open step of the list.
    uint64_t CreateList(KS::ListDatabase& lists, KS::VariableSource source, uint64_t owner, const char* name) const;
    void RemoveList(KS::ListDatabase& lists, KS::VariableSource source, uint64_t owner, uint64_t id) const;
    void EditList(KS::VariableSource source, uint64_t owner, uint64_t id, const char* stepName, bool merging,
                  const std::function<void()>& change) const;

    // Snapshots of the current scene: "Record Snapshot", "Delete Snapshot",
    // "Update Snapshot", "Rename Snapshot".
    KS::Handle<KS::Snapshot> RecordSnapshot() const;
    void DeleteSnapshot(int32_t index) const;
    void UpdateSnapshot(const KS::Handle<KS::Snapshot>& snapshot) const;
    void RenameSnapshot(const KS::Handle<KS::Snapshot>& snapshot, const char* name) const;

private:
    const EditorTestRoot& mRoot;
};
