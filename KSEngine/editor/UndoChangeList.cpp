/*
 * Records one edit of a list and replays it both ways. A setter stores the kind, the list's id and
 * the way back to its database, then whatever that kind needs; Undo and Redo look the database up
 * again and switch on the kind. For deletions and changes the held rows are swapped with the
 * list's on each replay, so undo and redo must alternate, undo first. A deletion or change whose
 * list was not found when recorded has mCaptured false and replays as nothing.
 */
#include "editor/UndoChangeList.h"

#include "editor/DataSources.h"
#include "scene/GameObject.h"

namespace KS {

void UndoChangeList::Init()
{
    Checkpoint::Init();
    mKind = kCreated;
    mCaptured = false;
}

void UndoChangeList::Store(Kind kind, uint64_t listID, VariableSource source, uint64_t ownerID)
{
    mKind = kind;
    mListID = listID;
    mSource = source;
    mOwnerID = ownerID;
}

void UndoChangeList::SetCreate(uint64_t listID, VariableSource source, uint64_t ownerID)
{
    Store(kCreated, listID, source, ownerID);
    // Runs after Store because it finds the database and the list through the fields Store has
    // just set.
    SetModifyAfter();
}

void UndoChangeList::SetDelete(uint64_t listID, VariableSource source, uint64_t ownerID)
{
    Store(kDeleted, listID, source, ownerID);
    Handle<ListDatabase> database = GetListDB();
    // Must run while the list still exists. A failed capture also skips the column names, header
    // flag, link and order below.
    mCaptured = database.Valid() && CaptureBefore(*database);
    if (const ListDatabase::List* list = mCaptured ? database->GetList(listID) : nullptr) {
        for (const Handle<StringObject>& name : list->columnNames) {
            mColumnNames.push_back(StringObject::CopyInto(name, GetPool()));
        }
        mFirstRowIsHeader = list->firstRowIsHeader;
        mLinkedText = list->linkedTextAsset;
        // Taken while the list is still among the ids, so the recorded order includes its own
        // place.
        SetOrderBefore(*database);
    }
}

void UndoChangeList::SetOrderBefore(const ListDatabase& database)
{
    std::vector<uint64_t> ids;
    database.GetLists(ids);
    std::vector<const char*> names;
    names.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // An id of 0 marks an empty folder, which can only be asked for by position. With ids {7,
        // 0, 9} the names come from GetListName(7), GetEmptyFolderName(1) and GetListName(9).
        const char* name = ids[i] != 0 ? database.GetListName(ids[i]) : database.GetEmptyFolderName(int32_t(i));
        names.push_back(name != nullptr ? name : "");
    }
    mOldOrder.Assign(ids.data(), names.data(), int32_t(ids.size()), GetPool());
}

void UndoChangeList::SetModifyBefore(uint64_t listID, VariableSource source, uint64_t ownerID)
{
    Store(kModified, listID, source, ownerID);
    Handle<ListDatabase> database = GetListDB();
    mCaptured = database.Valid() && CaptureBefore(*database);
    // Until SetModifyAfter runs, redo writes the old name. Both handles now refer to the same
    // string.
    mNameAfter = mNameBefore;
}

void UndoChangeList::SetModifyAfter()
{
    Handle<ListDatabase> database = GetListDB();
    const char* name = database.Valid() ? database->GetListName(mListID) : nullptr;
    // Makes a new string instead of setting the existing one: after SetModifyBefore that one is
    // also mNameBefore, and writing into it would lose the name undo needs.
    mNameAfter = name != nullptr ? StringObject::CreateFromCString(name, GetPool()) : Handle<StringObject>();
}

void UndoChangeList::SetReorder(VariableSource source, uint64_t ownerID, const uint64_t* oldIDs,
                                const char* const* oldNames, int32_t oldCount, const uint64_t* newIDs,
                                const char* const* newNames, int32_t newCount)
{
    // A reorder concerns the whole database, so no list id is kept and mCaptured plays no part in
    // its replay.
    Store(kReordered, 0, source, ownerID);
    mOldOrder.Assign(oldIDs, oldNames, oldCount, GetPool());
    mNewOrder.Assign(newIDs, newNames, newCount, GetPool());
}

bool UndoChangeList::CaptureBefore(const ListDatabase& database)
{
    const std::vector<ListDatabase::Row>* rows = database.GetRows(mListID);
    if (rows == nullptr) {
        mHeldRows.clear();
        mNameBefore.Clear();
        return false;
    }
    // Cells are replaced, never changed in place, so the copy may share their texts.
    mHeldRows = *rows;
    const char* name = database.GetListName(mListID);
    mNameBefore = name != nullptr ? StringObject::CreateFromCString(name, GetPool()) : Handle<StringObject>();
    return true;
}

Handle<GameObject> UndoChangeList::Owner() const
{
    if (mSource == VariableSource::kGameObject) {
        // By unique id: an object deleted and made again under another id is another owner.
        Handle<Object> found = ResolveUniqueID(mOwnerID);
        // An id that now resolves to an object of another type counts as no owner, just like one
        // that resolves to nothing.
        if (auto* typed = dynamic_cast<GameObject*>(found.Get())) {
            return Handle<GameObject>(typed);
        }
    }
    return Handle<GameObject>();
}

Handle<ListDatabase> UndoChangeList::GetListDB() const
{
    return ListsOfSource(GetPool(), mSource, Owner());
}

void UndoChangeList::Name(ListDatabase& database, const Handle<StringObject>& name) const
{
    if (name.Valid()) {
        database.SetListName(mListID, name->CString());
    }
}

void UndoChangeList::RestoreColumns(ListDatabase& database) const
{
    if (!mColumnNames.empty()) {
        std::vector<const char*> names;
        for (const Handle<StringObject>& name : mColumnNames) {
            names.push_back(name.Valid() ? name->CString() : "");
        }
        database.SetColumnNameList(mListID, names.data(), int32_t(names.size()));
    }
    // Written only when set; otherwise the flag stays as CreateListWithID left it.
    if (mFirstRowIsHeader) {
        database.SetListFirstRowIsHeader(mListID, true);
    }
}

void UndoChangeList::Undo()
{
    Handle<ListDatabase> database = GetListDB();
    if (!database.Valid()) {
        return;
    }
    switch (mKind) {
    case kCreated:
        database->DeleteList(mListID);
        break;
    case kDeleted:
        // A list already present under the id is left untouched, so its rows are not swapped away
        // by a deletion that no longer applies.
        if (mCaptured && database->GetList(mListID) == nullptr) {
            // The list has to exist under its old id first, since the rows, name, columns, link
            // and order below all address it by that id.
            database->CreateListWithID(mListID);
            database->SwapRows(mListID, mHeldRows);
            Name(*database, mNameBefore);
            RestoreColumns(*database);
            if (mLinkedText.Valid()) {
                database->LinkToAsset(mListID, Owner(), mLinkedText);
            }
            mOldOrder.ApplyTo(*database);  // in its place, not after the others
        }
        break;
    case kModified:
        if (mCaptured) {
            // If the rows went from A to B, the list holds B and the step A. This swap gives the
            // list A and keeps B, which the same swap in Redo puts back.
            database->SwapRows(mListID, mHeldRows);
            Name(*database, mNameBefore);
        }
        break;
    case kReordered:
        mOldOrder.ApplyTo(*database);
        break;
    default:
        break;
    }
}

void UndoChangeList::Redo()
{
    Handle<ListDatabase> database = GetListDB();
    if (!database.Valid()) {
        return;
    }
    switch (mKind) {
    case kCreated:
        // Only the id and name come back; a creation step holds no rows.
        database->CreateListWithID(mListID);
        Name(*database, mNameAfter);
        break;
    case kDeleted:
        if (mCaptured && database->GetList(mListID) != nullptr) {
            // Takes the rows out before the list is destroyed. Without this swap mHeldRows would
            // keep only what the re-created list held before undo filled it, and the next undo
            // would bring back a list without its rows.
            database->SwapRows(mListID, mHeldRows);
            database->DeleteList(mListID);
        }
        break;
    case kModified:
        if (mCaptured) {
            database->SwapRows(mListID, mHeldRows);
            Name(*database, mNameAfter);
        }
        break;
    case kReordered:
        mNewOrder.ApplyTo(*database);
        break;
    default:
        break;
    }
}

} // namespace KS
