#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/ListDatabase.h"
#include "data/VariableSource.h"
#include "editor/DataOrder.h"
#include "editor/UndoManager.h"

namespace KS {

// One edit of a list: made, deleted, its rows, cells or name changed, or the
// lists reordered. It holds no database: undo and redo find it again in the
// step's own root by source, and by the owner object's unique id for an
// object's lists, and do nothing without one.
//
// The step keeps one copy of the rows, the ones the list does not hold at the
// moment: the rows before while the change stands, and the list's rows from
// just before the undo while it is undone. Undo and redo trade them with the
// list's, so neither copies a row, and a merged run of cell edits costs one
// copy in all.
class UndoChangeList : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'ULST';
    enum Kind : int32_t { kCreated = 0, kDeleted = 1, kModified = 2, kReordered = 3 };

    void Init() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // After the list was made and named; redo makes it again under its id with that name.
    void SetCreate(uint64_t listID, VariableSource source, uint64_t ownerID);
    // Before the list goes: its rows and name, its column names and header flag.
    void SetDelete(uint64_t listID, VariableSource source, uint64_t ownerID);
    // Before a change of rows, cells or name: the rows and name before.
    void SetModifyBefore(uint64_t listID, VariableSource source, uint64_t ownerID);
    // After each change of the run: the name after (the rows after are the list's).
    void SetModifyAfter();
    // The orders before and after (id 0: an empty folder named by its path).
    void SetReorder(VariableSource source, uint64_t ownerID, const uint64_t* oldIDs, const char* const* oldNames,
                    int32_t oldCount, const uint64_t* newIDs, const char* const* newNames, int32_t newCount);

    // The database of the step's source now; null when there is none.
    Handle<ListDatabase> GetListDB() const;
    Kind GetKind() const { return mKind; }

private:
    // The owner object of an object's list; null for other sources or an owner that is gone.
    Handle<GameObject> Owner() const;
    void Store(Kind kind, uint64_t listID, VariableSource source, uint64_t ownerID);
    // The list's rows and name into the held rows and the name before; false
    // when the database does not hold the list.
    bool CaptureBefore(const ListDatabase& database);
    // The display order with every name, for a removed list to come back in its place.
    void SetOrderBefore(const ListDatabase& database);
    void Name(ListDatabase& database, const Handle<StringObject>& name) const;
    void RestoreColumns(ListDatabase& database) const;

    Kind mKind = kCreated;
    uint64_t mListID = 0;
    VariableSource mSource = VariableSource::kScene;
    uint64_t mOwnerID = 0;                    // (pool << 32) | slot of the owner object; kGameObject only
    bool mCaptured = false;                   // the list was there when recorded
    std::vector<ListDatabase::Row> mHeldRows; // the rows the list does not hold now
    Handle<StringObject> mNameBefore;         // null: no name
    std::vector<Handle<StringObject>> mColumnNames;  // kDeleted
    bool mFirstRowIsHeader = false;                  // kDeleted
    Handle<TextAsset> mLinkedText;                   // kDeleted: the CSV file it followed; null for none
    Handle<StringObject> mNameAfter;
    DataOrder mOldOrder;
    DataOrder mNewOrder;
};

} // namespace KS
