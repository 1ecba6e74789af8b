/*
 * Reads and edits the lists of the database that a source and an owner id name, and puts undo
 * steps around edits made in the editor. Changes to one list's contents mostly pass through
 * EditList, which records one step per call, or EditListMerging, which gathers renames and typed
 * text into one open step; WriteCell checks the column and picks between the two. Creating,
 * removing and reordering lists build their steps themselves. Without an undo stack the changes
 * still run, only unrecorded. The display order mixes lists with empty folders, which carry id 0,
 * so code that counts or indexes it must allow for both.
 */
#include "api/ListCommands.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "api/CommandContext.h"
#include "api/DataOrderCheck.h"
#include "assets/AssetDatabase.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"
#include "data/ListDatabase.h"
#include "data/TextAsset.h"
#include "editor/DataSources.h"
#include "editor/UndoChangeList.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::ListDatabase;
using KS::UndoChangeList;
using KS::UndoManager;
using KS::VariableSource;
using Cell = KS::ListDatabase::ListItem;

// The accumulation kind a list's rename and typed cells share.
constexpr int32_t kListEditKind = 2;

int32_t CurrentPool()
{
    return KS::RootServices::Current().GetPool();
}

// Source 3 is the object the owner id names; the system variables hold no lists.
Handle<ListDatabase> FindListDatabase(int source, uint64_t ownerID)
{
    const auto tag = VariableSource(source);
    // The owner id is resolved only for an object source; with any other source it is ignored and
    // the owner handle stays empty.
    Handle<GameObject> owner = tag == VariableSource::kGameObject ? KS::Command::Resolve<GameObject>(ownerID)
                                                                  : Handle<GameObject>();
    return tag == VariableSource::kSystem ? Handle<ListDatabase>() : KS::ListsOfSource(CurrentPool(), tag, owner);
}

// The database when it holds the list; null otherwise.
Handle<ListDatabase> FindList(uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    // Testing for the list here lets an edit of an unknown id stop before it makes an undo step.
    return lists.Valid() && lists->GetList(listID) != nullptr ? lists : Handle<ListDatabase>();
}

// The header counts as well as the rows: a header of 2 names over rows of 3 and 5 cells gives 5,
// and a list with neither gives the header's count alone.
int32_t MaxColumnCount(const ListDatabase& lists, uint64_t listID)
{
    int32_t widest = lists.GetHeaderColumnCount(listID);
    if (const std::vector<ListDatabase::Row>* rows = lists.GetRows(listID)) {
        for (const ListDatabase::Row& row : *rows) {
            widest = std::max(widest, int32_t(row.size()));
        }
    }
    return widest;
}

// A column a write may reach: a write past a row's end pads the row, so how
// far it may reach is bounded by the list's own width.
bool IsWritableColumn(const ListDatabase& lists, uint64_t listID, int32_t column)
{
    // With a widest row of 3 cells, the last column accepted is 3 + kListColumnGrowth - 1. The
    // limit moves along as the list widens, so repeated writes can still extend it step by step.
    return column >= 0 && column < MaxColumnCount(lists, listID) + kListColumnGrowth;
}

// Gives an empty handle when there is no undo stack. Callers test the step before they use it and
// carry on with the change either way.
Handle<UndoChangeList> NewStep(const Handle<UndoManager>& undo, const char* name)
{
    return undo.Valid() ? UndoManager::CreateCheckpoint<UndoChangeList>(name, undo->GetPool())
                        : Handle<UndoChangeList>();
}

// One change of a list's rows, cells or name: in the editor a step holding the
// list before and after, registered after the change.
template <typename Change>
void EditList(const char* stepName, uint64_t listID, int source, uint64_t ownerID, Change change)
{
    Handle<ListDatabase> lists = FindList(listID, source, ownerID);
    if (!lists.Valid()) {
        return;
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    Handle<UndoChangeList> step = NewStep(undo, stepName);
    if (step.Valid()) {
        // Must come before the change, since the earlier state can no longer be read from the
        // database afterwards.
        step->SetModifyBefore(listID, VariableSource(source), ownerID);
    }
    // Runs with or without a step, so the edit does not depend on an undo stack being there.
    change(*lists);
    if (step.Valid()) {
        step->SetModifyAfter();
        undo->SetUndoCheckpoint(step);
    }
}

// A rename or typed text: joins the list's open step, which keeps its first
// copy of the list, so a keystroke copies no rows.
template <typename Change>
void EditListMerging(const char* stepName, uint64_t listID, int source, uint64_t ownerID, Change change)
{
    Handle<ListDatabase> lists = FindList(listID, source, ownerID);
    if (!lists.Valid()) {
        return;
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    Handle<UndoChangeList> step =
        undo.Valid() ? undo->GetOpenCheckpoint<UndoChangeList>(listID, kListEditKind) : Handle<UndoChangeList>();
    // A duplicated object's list keeps its id: the open step may be another owner's.
    if (step.Valid() && !step->GetListDB().Equal(lists)) {
        // Closing the other owner's step makes this edit start a new one; joining it would put
        // changes to two different databases under a single undo.
        undo->CloseOpenCheckpoint();
        step.Clear();
    }
    // Noted now because step is also valid once a new one is made below, and the two cases must
    // still be told apart at the end.
    const bool open = step.Valid();
    if (!open && undo.Valid()) {
        step = NewStep(undo, stepName);
        step->SetModifyBefore(listID, VariableSource(source), ownerID);
    }
    change(*lists);
    if (step.Valid()) {
        // Refreshed on every edit, while the before state is taken once. Typing "a" and then "b"
        // into an empty text leaves a step that goes from "" to "ab", so one undo removes both
        // letters.
        step->SetModifyAfter();
        if (!open) {
            // Only a new step is registered; a joined one is already the open step for this list
            // and kind.
            undo->SetAccumulatingCheckpoint(step, listID, kListEditKind);
        }
    }
}

// The cell at a position, or the empty number cell; null database: the same.
const Cell& ReadCell(int row, int column, uint64_t listID, int source, uint64_t ownerID)
{
    // The result is a reference, either into the database or to the shared empty cell, so callers
    // must finish reading it before anything changes the list.
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    return lists.Valid() ? lists->Get(listID, row, column) : ListDatabase::sEmptyValue;
}

// Writes one cell made from the present one.
template <typename Make>
void WriteCell(const char* stepName, bool merging, int row, int column, uint64_t listID, int source,
               uint64_t ownerID, Make make)
{
    Handle<ListDatabase> lists = FindList(listID, source, ownerID);
    // Checked before either edit helper is called, so a refused column leaves no undo step behind.
    // The helper then looks up the list again for itself.
    if (!lists.Valid() || !IsWritableColumn(*lists, listID, column)) {
        return;
    }
    auto write = [&](ListDatabase& database) {
        // The new cell is a complete value of its own before Set runs, so the reference from Get
        // is no longer needed once the database starts to change.
        Cell cell = make(database.Get(listID, row, column));
        database.Set(listID, cell, row, column);
    };
    if (merging) {
        EditListMerging(stepName, listID, source, ownerID, write);
    } else {
        EditList(stepName, listID, source, ownerID, write);
    }
}

// Copies the records into an array that the caller owns and gives back through ReleaseListNames.
// With no records the pointer stays null and the count 0; source and owner are filled in either
// way.
ListNames HandOut(const std::vector<ListRecord>& records, int source, uint64_t ownerID)
{
    ListNames names{nullptr, ownerID, source, 0};
    if (!records.empty()) {
        names.records = new ListRecord[records.size()];
        std::copy(records.begin(), records.end(), names.records);
        names.count = int32_t(records.size());
    }
    return names;
}

// Ids alone cannot show every move, because all empty folders have id 0: swapping folders "A" and
// "B" leaves the ids at 0, 0 and only the names differ. The names go straight to strcmp and must
// not be null, so this is called only after the order check has accepted both arrays.
bool SameOrder(const uint64_t* oldIDs, const char* const* oldNames, int oldCount, const uint64_t* newIDs,
               const char* const* newNames, int newCount)
{
    if (oldCount != newCount) {
        return false;
    }
    for (int i = 0; i < oldCount; ++i) {
        if (oldIDs[i] != newIDs[i] || std::strcmp(oldNames[i], newNames[i]) != 0) {
            return false;
        }
    }
    return true;
}

// Display order entries with their names; "" for an unnamed list.
std::vector<KS::DataOrderEntry> OrderOf(const ListDatabase& lists)
{
    std::vector<uint64_t> ids;
    lists.GetLists(ids);
    std::vector<KS::DataOrderEntry> entries;
    entries.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // A folder is looked up by its position in the whole order, not by its rank among the
        // folders: with ids 7, 0 the folder's index is 1.
        const char* name = ids[i] != 0 ? lists.GetListName(ids[i]) : lists.GetEmptyFolderName(int32_t(i));
        entries.push_back({ids[i], name != nullptr ? name : ""});
    }
    return entries;
}

} // namespace

extern "C" {

// Lists and their order -----------------------------------------------------------

uint64_t CreateNewList(const char* name, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    if (!lists.Valid()) {
        return 0;
    }
    const uint64_t id = lists->CreateList();
    // Named before the step is made, so creating and naming the list are undone together. A null
    // name leaves the list as CreateList made it.
    if (name != nullptr) {
        lists->SetListName(id, name);
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeList> step = NewStep(undo, "Create list"); step.Valid()) {
        step->SetCreate(id, VariableSource(source), ownerID);
        undo->SetUndoCheckpoint(step);
    }
    return id;
}

int GetListCount(int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    if (!lists.Valid()) {
        return 0;
    }
    std::vector<uint64_t> ids;
    lists->GetLists(ids);
    // Zeros mark empty folders and are taken off: ids 5, 0, 9 give 2 here, and 3 in
    // GetListAndEmptyFoldersCount.
    return int(ids.size() - size_t(std::count(ids.begin(), ids.end(), 0)));
}

int GetListAndEmptyFoldersCount(int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    std::vector<uint64_t> ids;
    if (lists.Valid()) {
        lists->GetLists(ids);
    }
    return int(ids.size());
}

uint64_t GetListID(int index, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    std::vector<uint64_t> ids;
    if (lists.Valid()) {
        lists->GetLists(ids);
    }
    // The index runs over lists and empty folders together, so its upper limit is
    // GetListAndEmptyFoldersCount, not GetListCount. A result of 0 can mean an empty folder as
    // well as an index out of range.
    return index >= 0 && size_t(index) < ids.size() ? ids[size_t(index)] : 0;
}

void SetListName(const char* name, uint64_t listID, int source, uint64_t ownerID)
{
    if (name != nullptr) {
        EditListMerging("Rename list", listID, source, ownerID,
                        [&](ListDatabase& lists) { lists.SetListName(listID, name); });
    }
}

const char* GetListName(uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    return lists.Valid() ? lists->GetListName(listID) : nullptr;
}

void RemoveList(uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindList(listID, source, ownerID);
    if (!lists.Valid()) {
        return;
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeList> step = NewStep(undo, "Remove list"); step.Valid()) {
        // The step is filled while the database still holds the list; after DeleteList there would
        // be nothing left to restore it from.
        step->SetDelete(listID, VariableSource(source), ownerID);
        undo->SetUndoCheckpoint(step);
    }
    lists->DeleteList(listID);
}

ListNames GetListNamesAndEmptyFolders(int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    std::vector<ListRecord> records;
    if (lists.Valid()) {
        for (const KS::DataOrderEntry& entry : OrderOf(*lists)) {
            records.push_back({entry.name, entry.id});
        }
    }
    return HandOut(records, source, ownerID);
}

void ReleaseListNames(ListNames names)
{
    // Frees the array alone, not the name texts its records point to. Deleting null does nothing,
    // so the result for a source without lists can be passed in too.
    delete[] names.records;
}

void ReorderListDatabase(int source, uint64_t ownerID, const uint64_t* oldIDs, const char* const* oldNames,
                         int oldCount, const uint64_t* newIDs, const char* const* newNames, int newCount)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    uint64_t leftOut = 0;
    // The caller's old and new orders are both checked against the order the database has now,
    // before anything is logged, recorded or moved. A refusal therefore leaves no trace.
    if (!lists.Valid() ||
        !KS::DataOrderCheck(OrderOf(*lists)).Accepts(oldIDs, oldNames, oldCount, newIDs, newNames, newCount, false,
                                                     leftOut)) {
        return;
    }
    // A reorder that changes nothing records no step: it would eat an undo.
    if (SameOrder(oldIDs, oldNames, oldCount, newIDs, newNames, newCount)) {
        return;
    }
    KS::Command::Event("List_reorder");
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeList> step = NewStep(undo, "Change lists"); step.Valid()) {
        // Both orders come from the arguments, so the step can be complete before the database is
        // touched.
        step->SetReorder(VariableSource(source), ownerID, oldIDs, oldNames, oldCount, newIDs, newNames, newCount);
        undo->SetUndoCheckpoint(step);
    }
    lists->Reorder(newIDs, newNames, newCount);
}

// Sizes and header ------------------------------------------------------------------

int GetListRowCount(uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    return lists.Valid() ? lists->GetListRowCount(listID) : 0;
}

int GetListColumnCount(int row, uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    return lists.Valid() ? lists->GetRowColumnCount(listID, row) : 0;
}

int GetListMaxColumnCount(uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    return lists.Valid() ? MaxColumnCount(*lists, listID) : 0;
}

void SetListColumnName(int column, const char* name, uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindList(listID, source, ownerID);
    // Held to the same limit as cell writes, because the header's length counts towards the list's
    // width and so towards how far later writes may reach.
    if (lists.Valid() && IsWritableColumn(*lists, listID, column)) {
        lists->SetColumnName(listID, column, name);
    }
}

const char* GetListColumnName(int column, uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    const ListDatabase::List* list = lists.Valid() ? lists->GetList(listID) : nullptr;
    // The names as they stand: the database's own getter would number a header it lacks.
    if (list == nullptr || column < 0 || size_t(column) >= list->columnNames.size()) {
        return nullptr;
    }
    const Handle<KS::StringObject>& name = list->columnNames[size_t(column)];
    // An empty text means the header has this column but no name for it, whereas the null above
    // means there is no such column in the header.
    return name.Valid() ? name->CString() : "";
}

// Cells -------------------------------------------------------------------------------

int GetListEntryType(int row, int column, uint64_t listID, int source, uint64_t ownerID)
{
    const Cell& cell = ReadCell(row, column, listID, source, ownerID);
    // Every kind other than a number is reported as text. A number cell is then split by whether
    // its value is a constant or refers to a variable.
    if (cell.kind != Cell::kNumber) {
        return kListEntryText;
    }
    return cell.value.IsConstant() ? kListEntryNumber : kListEntryVariable;
}

double GetListEntryValue(int row, int column, uint64_t listID, int source, uint64_t ownerID)
{
    const Cell& cell = ReadCell(row, column, listID, source, ownerID);
    // A cell bound to a variable is evaluated in the current root's pool; a text cell reads as 0,
    // even if it still carries a number underneath.
    return cell.kind == Cell::kNumber ? cell.value.Get(CurrentPool()) : 0.0;
}

const char* GetListEntryString(int row, int column, uint64_t listID, int source, uint64_t ownerID)
{
    const Cell& cell = ReadCell(row, column, listID, source, ownerID);
    return cell.kind != Cell::kNumber && cell.text.Valid() ? cell.text->CString() : "";
}

VariableRecord GetListEntryVariable(int row, int column, uint64_t listID, int source, uint64_t ownerID)
{
    const Cell& cell = ReadCell(row, column, listID, source, ownerID);
    // Zeroed first, so a text cell gives back a record with a null name and id 0.
    VariableRecord record{};
    if (cell.kind == Cell::kNumber) {
        record.name = cell.value.GetName(CurrentPool());
        record.id = cell.value.GetVariableIdentifier();
        record.ownerIdentifier = cell.value.GetOwnerIdentifier();
    }
    return record;
}

void SetListEntryValue(int row, int column, uint64_t listID, int source, uint64_t ownerID, double value)
{
    // Not merged: setting a number twice makes two undo steps, unlike typed text.
    WriteCell("Set entry value", false, row, column, listID, source, ownerID,
              [&](const Cell&) { return Cell::Number(value); });
}

void SetListEntryVariable(int row, int column, uint64_t listID, int source, uint64_t ownerID,
                          VariableRecord variable)
{
    WriteCell("Set list entry", false, row, column, listID, source, ownerID, [&](const Cell&) {
        Cell cell;
        // The cell stores the variable's id and its owner's id rather than a copy of its present
        // value, so later reads go through the variable.
        cell.value.UpdateIdentifierAndValue(variable.id, variable.ownerIdentifier, 0.0, CurrentPool());
        return cell;
    });
}

void SetListEntryString(int row, int column, const char* text, uint64_t listID, int source, uint64_t ownerID)
{
    // A new text object: the step's copy of the list shares the cell's old one.
    WriteCell("Set list entry", true, row, column, listID, source, ownerID, [&](const Cell& present) {
        Cell cell;
        // The number or variable the cell held is carried over beneath the text; the readers of
        // numbers and variables skip it while the kind is text.
        cell.value = present.value;
        cell.kind = Cell::kText;
        cell.text = KS::StringObject::CreateFromCString(text != nullptr ? text : "", CurrentPool());
        return cell;
    });
}

void RemoveEntry(int row, int column, uint64_t listID, int source, uint64_t ownerID)
{
    EditList("Remove list entry", listID, source, ownerID,
             [&](ListDatabase& lists) { lists.RemoveColumn(listID, row, column); });
}

// Rows ----------------------------------------------------------------------------------

void ListMoveRow(int from, int to, uint64_t listID, int source, uint64_t ownerID)
{
    EditList("Move list row", listID, source, ownerID,
             [&](ListDatabase& lists) { lists.MoveRow(listID, from, to); });
}

void ListInsertRow(int row, uint64_t listID, int source, uint64_t ownerID, double value)
{
    Handle<ListDatabase> present = FindList(listID, source, ownerID);
    // With 4 rows the accepted positions are -1 to 4, and both -1 and 4 add the row at the end.
    // Checking before EditList keeps a refused position from recording a step.
    if (!present.Valid() || row < -1 || row > present->GetListRowCount(listID)) {
        return;
    }
    EditList("Insert list row", listID, source, ownerID, [&](ListDatabase& lists) {
        // The new row is as wide as the widest one: the value, then zeros.
        ListDatabase::Row cells(size_t(std::max(MaxColumnCount(lists, listID), 1)), Cell::Number(0.0));
        // In a list whose widest row has 3 cells, a value of 7 gives the row 7, 0, 0. The minimum
        // width of 1 above makes this write valid even when the list has no columns yet.
        cells[0] = Cell::Number(value);
        // The count is read before the row goes in, so -1 becomes the position just past the
        // present last row.
        lists.InsertRowCells(listID, row < 0 ? lists.GetListRowCount(listID) : row, std::move(cells));
    });
}

void ListInsertColumnToAllRows(uint64_t listID, int source, uint64_t ownerID)
{
    // Each row grows by one zero at its own end, so rows of 2 and 4 cells become 3 and 5 rather
    // than being evened out. The loop lies inside one change, so a single undo takes back the
    // whole column.
    EditList("Insert list column", listID, source, ownerID, [&](ListDatabase& lists) {
        for (int32_t row = 0; row < lists.GetListRowCount(listID); ++row) {
            lists.AppendColumn(listID, Cell::Number(0.0), row);
        }
    });
}

void RemoveRow(int row, uint64_t listID, int source, uint64_t ownerID)
{
    EditList("Remove list row", listID, source, ownerID,
             [&](ListDatabase& lists) { lists.RemoveRow(listID, row); });
}

void SortListRows(int direction, uint64_t listID, int source, uint64_t ownerID)
{
    // The direction is tested inside the change, and a value other than 1 or -1 leaves the rows in
    // their order.
    EditList("Sort rows", listID, source, ownerID, [&](ListDatabase& lists) {
        if (direction == 1) {
            lists.SortLowToHigh(listID);
        } else if (direction == -1) {
            lists.SortHighToLow(listID);
        }
    });
}

void ListShuffleRows(uint64_t listID, int source, uint64_t ownerID)
{
    // A shuffle cannot be worked out backwards from its result, so undoing it relies on the copy
    // of the list that EditList takes beforehand.
    EditList("Shuffle rows", listID, source, ownerID, [&](ListDatabase& lists) { lists.ShuffleRows(listID); });
}

void ListShuffleColumns(int row, uint64_t listID, int source, uint64_t ownerID)
{
    EditList("Shuffle columns", listID, source, ownerID,
             [&](ListDatabase& lists) { lists.ShuffleColumns(listID, row); });
}

// CSV link ----------------------------------------------------------------------------

void ListImportAsset(const char* path, const char* listName, int source, uint64_t ownerID, bool link,
                     bool firstRowIsHeader)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    const KS::RootServices root = KS::RootServices::Current();
    Handle<KS::AssetDatabase> assets = root.Get<KS::AssetDatabase>();
    if (!lists.Valid() || !assets.Valid() || path == nullptr) {
        return;
    }
    // Refused before the load, so a file outside the project is not opened through this command.
    if (!assets->IsPathPermitted(path)) {
        KS::DebugManager::ReportDesignerError(root.GetPool(), "** List file \"%s\" lies outside the project; no list was made.",
                                              path);
        return;
    }
    Handle<KS::TextAsset> asset = assets->LoadAsset<KS::TextAsset>(path, true);
    // An asset that exists but failed to load, or holds no text, is treated like a missing one.
    // All these checks come before CreateList, so a failed import leaves no empty list behind.
    if (!asset.Valid() || asset->IsLoadFailed() || !asset->GetText().Valid()) {
        KS::DebugManager::ReportDesignerError(root.GetPool(), "** List file \"%s\" could not be read; no list was made.",
                                              path);
        return;
    }
    // Only an object's lists have an owner to pass on; for other sources the load and the link
    // receive an empty handle.
    Handle<GameObject> owner = VariableSource(source) == VariableSource::kGameObject
                                   ? KS::Command::Resolve<GameObject>(ownerID)
                                   : Handle<GameObject>();
    const uint64_t id = lists->CreateList();
    // Set ahead of the load, so that the list already knows how to treat the file's first row when
    // the text is read into it.
    lists->SetListFirstRowIsHeader(id, firstRowIsHeader);
    lists->LoadFromAsset(id, asset, owner);
    if (listName != nullptr) {
        lists->SetListName(id, listName);
    }
    // Without the link the list keeps the rows just read but has no tie to the file;
    // ListIsLinkedToAsset tells the two apart.
    if (link) {
        lists->LinkToAsset(id, owner, asset);
    }
}

bool ListIsLinkedToAsset(uint64_t listID, int source, uint64_t ownerID)
{
    Handle<ListDatabase> lists = FindListDatabase(source, ownerID);
    return lists.Valid() && lists->IsLinkedToAsset(listID);
}

} // extern "C"
