#include "support/DataEdits.h"

#include <string>

#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "editor/UndoChangeList.h"
#include "editor/UndoChangeSnapshot.h"
#include "editor/UndoChangeVariable.h"
#include "editor/UndoManager.h"
#include "scene/Scene.h"
#include "scene/Snapshot.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::UndoChangeList;
using KS::UndoChangeSnapshot;
using KS::UndoChangeVariable;
using KS::UndoManager;

// The accumulation kinds the commands open their steps under.
constexpr int32_t kRenameKind = 3;
constexpr int32_t kListEditKind = 2;

} // namespace

uint64_t DataEdits::AddVariable(KS::VariableDatabase& database, KS::VariableSource source, const char* name) const
{
    const uint64_t id = database.Create(name, 0.0);
    Handle<UndoChangeVariable> step = UndoManager::CreateCheckpoint<UndoChangeVariable>("Add Variable", mRoot.Pool());
    step->SetObject(id, name, 0.0, UndoChangeVariable::kCreated, source, database.GetOwnerReference());
    mRoot.Undo().SetUndoCheckpoint(step);
    return id;
}

void DataEdits::SetVariableValue(KS::VariableDatabase& database, KS::VariableSource source, uint64_t id,
                                 double value) const
{
    if (!database.Exists(id)) {
        return;
    }
    const double before = database.Get(id);
    database.UpdateValue(id, value);
    Handle<UndoChangeVariable> step = UndoManager::CreateCheckpoint<UndoChangeVariable>("Change Value", mRoot.Pool());
    step->SetObject(id, database.GetName(id), before, UndoChangeVariable::kValueChanged, source,
                    database.GetOwnerReference());
    step->SetNewValue(value);
    mRoot.Undo().SetUndoCheckpoint(step);
}

void DataEdits::RenameVariable(KS::VariableDatabase& database, KS::VariableSource source, uint64_t id,
                               const char* name) const
{
    if (!database.Exists(id)) {
        return;
    }
    const std::string before = database.GetName(id);
    database.UpdateName(id, name);
    if (Handle<UndoChangeVariable> open = mRoot.Undo().GetOpenCheckpoint<UndoChangeVariable>(id, kRenameKind);
        open.Valid()) {
        open->SetNameChange(name);
        return;
    }
    Handle<UndoChangeVariable> step =
        UndoManager::CreateCheckpoint<UndoChangeVariable>("Rename Variable", mRoot.Pool());
    step->SetObject(id, before.c_str(), database.Get(id), UndoChangeVariable::kRenamed, source,
                    database.GetOwnerReference());
    step->SetNameChange(name);
    mRoot.Undo().SetAccumulatingCheckpoint(step, id, kRenameKind);
}

void DataEdits::RemoveVariable(KS::VariableDatabase& database, KS::VariableSource source, uint64_t id) const
{
    if (!database.Exists(id)) {
        return;
    }
    Handle<UndoChangeVariable> step =
        UndoManager::CreateCheckpoint<UndoChangeVariable>("Delete Variable", mRoot.Pool());
    step->SetObject(id, database.GetName(id), database.Get(id), UndoChangeVariable::kRemoved, source,
                    database.GetOwnerReference());
    mRoot.Undo().SetUndoCheckpoint(step);
    database.Remove(id);
}

void DataEdits::ReorderVariables(KS::VariableDatabase& database, KS::VariableSource source,
                                 const std::vector<KS::VariableRecord>& before,
                                 const std::vector<KS::VariableRecord>& after, uint64_t missing) const
{
    std::vector<uint64_t> oldIDs, newIDs;
    std::vector<const char*> oldNames, newNames;
    for (const KS::VariableRecord& record : before) {
        oldIDs.push_back(record.id);
        oldNames.push_back(record.name);
    }
    for (const KS::VariableRecord& record : after) {
        newIDs.push_back(record.id);
        newNames.push_back(record.name);
    }
    Handle<UndoChangeVariable> step = UndoManager::CreateCheckpoint<UndoChangeVariable>(
        missing != 0 ? "Delete variable" : "Change variables", mRoot.Pool());
    step->SetReorder(source, database.GetOwnerReference(), oldIDs.data(), oldNames.data(), int32_t(oldIDs.size()),
                     newIDs.data(), newNames.data(), int32_t(newIDs.size()));
    if (missing != 0) {
        step->SetObject(missing, database.GetName(missing), database.Get(missing), UndoChangeVariable::kReordered,
                        source, database.GetOwnerReference());
    }
    mRoot.Undo().SetUndoCheckpoint(step);
    step->Redo();
}

uint64_t DataEdits::CreateList(KS::ListDatabase& lists, KS::VariableSource source, uint64_t owner,
                               const char* name) const
{
    const uint64_t id = lists.CreateList();
    lists.SetListName(id, name);
    Handle<UndoChangeList> step = UndoManager::CreateCheckpoint<UndoChangeList>("Create list", mRoot.Pool());
    step->SetCreate(id, source, owner);
    mRoot.Undo().SetUndoCheckpoint(step);
    return id;
}

void DataEdits::RemoveList(KS::ListDatabase& lists, KS::VariableSource source, uint64_t owner, uint64_t id) const
{
    if (lists.GetList(id) == nullptr) {
        return;
    }
    Handle<UndoChangeList> step = UndoManager::CreateCheckpoint<UndoChangeList>("Remove list", mRoot.Pool());
    step->SetDelete(id, source, owner);
    mRoot.Undo().SetUndoCheckpoint(step);
    lists.DeleteList(id);
}

void DataEdits::EditList(KS::VariableSource source, uint64_t owner, uint64_t id, const char* stepName,
                         bool merging, const std::function<void()>& change) const
{
    Handle<UndoChangeList> open = mRoot.Undo().GetOpenCheckpoint<UndoChangeList>(id, kListEditKind);
    if (merging && open.Valid()) {
        change();
        open->SetModifyAfter();
        return;
    }
    Handle<UndoChangeList> step = UndoManager::CreateCheckpoint<UndoChangeList>(stepName, mRoot.Pool());
    step->SetModifyBefore(id, source, owner);
    change();
    step->SetModifyAfter();
    if (merging) {
        mRoot.Undo().SetAccumulatingCheckpoint(step, id, kListEditKind);
    } else {
        mRoot.Undo().SetUndoCheckpoint(step);
    }
}

Handle<KS::Snapshot> DataEdits::RecordSnapshot() const
{
    KS::Scene& scene = *mRoot.Scene();
    const uint64_t identifier = scene.CaptureSnapshot(-1);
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
    if (!scene.GetSnapshot(index).Valid()) {
        return;
    }
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Delete Snapshot", mRoot.Pool());
    step->SetSnapshot(scene.GetSnapshot(index), UndoChangeSnapshot::kDeleted);
    mRoot.Undo().SetUndoCheckpoint(step);
    scene.DeleteSnapshot(index);
}

void DataEdits::UpdateSnapshot(const Handle<KS::Snapshot>& snapshot) const
{
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Update Snapshot", mRoot.Pool());
    step->SetSnapshot(snapshot, UndoChangeSnapshot::kUpdated);
    snapshot->Update(mRoot.Scene());
    step->SetUpdated(snapshot);
    mRoot.Undo().SetUndoCheckpoint(step);
}

void DataEdits::RenameSnapshot(const Handle<KS::Snapshot>& snapshot, const char* name) const
{
    Handle<UndoChangeSnapshot> step =
        UndoManager::CreateCheckpoint<UndoChangeSnapshot>("Rename Snapshot", mRoot.Pool());
    step->SetSnapshot(snapshot, UndoChangeSnapshot::kRenamed);
    step->SetNameChange(name);
    mRoot.Undo().SetUndoCheckpoint(step);
    snapshot->SetName(name);
}
