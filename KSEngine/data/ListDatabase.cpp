/*
 * Keeps lists of rows of cells, each under a 64-bit id in mLists, with their display order and the
 * empty folders held apart in mOrder. A typical edit looks the list up by id, changes it and then
 * tells the observers, so an observer sees the finished state. A list can be linked to a text
 * asset: a receiver object subscribed with the pool's event manager stands for the link, and
 * DropLink must run before the list goes. Serialize walks mOrder and leaves the content of each
 * list to ListArchive; Deserialize replaces everything without notifying observers.
 */
#include "data/ListDatabase.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>
#include <utility>

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "assets/FileType.h"
#include "core/RootServices.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/EngineUtilities.h"
#include "core/EventManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "data/CsvReader.h"
#include "data/ListArchive.h"
#include "data/ListDatabaseTextUpdatedEventReceiver.h"
#include "data/ListItemOrder.h"
#include "data/TextAsset.h"
#include "data/VariableDatabase.h"

namespace KS {

namespace {

// Clash suffixes " (2)" .. " (99)" of SetListName, formatted into this many bytes.
constexpr int32_t kFirstSuffix = 2;
constexpr int32_t kLastSuffix = 99;
constexpr size_t kSuffixedNameSize = 256;
// "%f" of a number cell: 64 bytes with the formatter held to 63.
constexpr size_t kNumberTextSize = 64;
// snprintf counts the terminator, so at most 62 characters of text are kept.
constexpr size_t kNumberTextLimit = 63;
// FindFirstRowWithValue's tolerance: the f32 nearest to 0.00001.
constexpr float kValueTolerance = 1e-5f;

// Ignores case, and a null on either side matches nothing, not even another null.
bool NamesEqual(const char* left, const char* right)
{
    return left != nullptr && right != nullptr && strcasecmp(left, right) == 0;
}

Handle<AssetDatabase> AssetDatabaseOfPool(int32_t pool)
{
    RootServices root(pool);
    return root.Get<AssetDatabase>();
}

Handle<EventManager> EventManagerOfPool(int32_t pool)
{
    RootServices root(pool);
    return root.Get<EventManager>();
}

} // namespace

// Get returns a reference, so a missing cell needs an object that outlives the call.
const ListDatabase::ListItem ListDatabase::sEmptyValue;

// ListItem -------------------------------------------------------------------

ListDatabase::ListItem ListDatabase::ListItem::Number(double value)
{
    // Kind is left at its default, so this relies on a default item being a number cell; MakeCell
    // does the same for variables.
    ListItem item;
    item.value = ValueReference(value);
    return item;
}

ListDatabase::ListItem ListDatabase::ListItem::Text(const char* text, int32_t pool)
{
    ListItem item;
    item.text = StringObject::CreateFromCString(text, pool);
    item.kind = kText;
    return item;
}

// A constant prints through %f, so 2.5 becomes "2.500000". A cell bound to a variable gives the
// variable's name, or its current value when numeric is set. Text and asset cells return their own
// string handle and ignore both parameters.
Handle<StringObject> ListDatabase::ListItem::GetAsString(int32_t pool, bool numeric) const
{
    if (kind == kText || kind == kAsset) {
        return text;
    }
    if (kind != kNumber) {
        return Handle<StringObject>();
    }
    if (numeric || value.IsConstant()) {
        char buffer[kNumberTextSize];
        std::snprintf(buffer, kNumberTextLimit, "%f", value.Get(pool));
        return StringObject::CreateFromCString(buffer, pool);
    }
    return StringObject::CreateFromCString(value.GetName(pool), pool);
}

// List -------------------------------------------------------------------------

const char* const* ListDatabase::List::GetColumnNames(int32_t pool)
{
    // A list without names gets "1", "2", "3" and so on, one per cell of its first row. They are
    // stored, so they stay as they are when the row later grows or shrinks.
    if (columnNames.empty() && !rows.empty() && !rows.front().empty()) {
        for (size_t column = 0; column < rows.front().size(); ++column) {
            columnNames.push_back(StringObject::CreateFromStdString(std::to_string(column + 1), pool));
        }
    }
    // The raw pointers are rebuilt on each call because the name objects may have changed; the
    // returned array holds at most until the next rebuild or clearing of the cache.
    columnNameCache.clear();
    for (const Handle<StringObject>& name : columnNames) {
        columnNameCache.push_back(name.Valid() ? name->CString() : "");
    }
    return columnNameCache.empty() ? nullptr : columnNameCache.data();
}

// An empty or null name array clears the names, and the GetColumnNames call at the end then
// numbers the columns from the first row, if there is one.
void ListDatabase::List::SetColumnNames(const char* const* names, int32_t count, int32_t pool)
{
    columnNames.clear();
    for (int32_t i = 0; names != nullptr && i < count; ++i) {
        columnNames.push_back(StringObject::CreateFromCString(names[i], pool));
    }
    GetColumnNames(pool);
}

void ListDatabase::List::Print(int32_t pool) const
{
    std::cout << rows.size() << " rows." << std::endl;
    for (const Row& row : rows) {
        for (const ListItem& item : row) {
            if (item.kind == ListItem::kText || item.kind == ListItem::kAsset) {
                std::cout << (item.text.Valid() ? item.text->CString() : "");
            } else if (item.kind == ListItem::kNumber) {
                const char* name = item.value.IsConstant() ? nullptr : item.value.GetName(pool);
                if (!item.value.IsConstant()) {
                    std::cout << (name != nullptr ? name : "") << "=";
                }
                std::cout << item.value.Get(pool);
            }
            std::cout << " ";
        }
        std::cout << std::endl;
    }
}

// Database -------------------------------------------------------------------

ListDatabase::~ListDatabase()
{
    DropAllLinks();
}

void ListDatabase::AddChangeObserver(ChangeObserver* observer)
{
    mObservers.Add(observer);
}

void ListDatabase::RemoveChangeObserver(ChangeObserver* observer)
{
    mObservers.Remove(observer);
}

// ListCall is a pointer to a ChangeObserver member taking the id, so one helper serves every event
// of that shape; the IndexCall overload adds a row or column index.
void ListDatabase::Notify(ListCall call, uint64_t id)
{
    mObservers.Notify([call, id](ChangeObserver* observer) { (observer->*call)(id); });
}

void ListDatabase::Notify(IndexCall call, uint64_t id, int32_t index)
{
    mObservers.Notify([call, id, index](ChangeObserver* observer) { (observer->*call)(id, index); });
}

// The pointer leads into mLists and dies with the entry, so don't keep it across DeleteList,
// RemoveAll or Deserialize.
ListDatabase::List* ListDatabase::GetList(uint64_t id)
{
    auto found = mLists.find(id);
    return found != mLists.end() ? &found->second : nullptr;
}

const ListDatabase::List* ListDatabase::GetList(uint64_t id) const
{
    auto found = mLists.find(id);
    return found != mLists.end() ? &found->second : nullptr;
}

// Null covers an unknown list as well as a row out of range, so one check does for both. The
// pointer breaks once rows are inserted or erased.
ListDatabase::Row* ListDatabase::FindRow(uint64_t id, int32_t row)
{
    List* list = GetList(id);
    if (list == nullptr || row < 0 || size_t(row) >= list->rows.size()) {
        return nullptr;
    }
    return &list->rows[size_t(row)];
}

// Callers have ruled out 0, kInvalidListID and ids in use; mLists[id] would otherwise hand back
// the existing list and mOrder would name it twice.
void ListDatabase::StoreNewList(uint64_t id)
{
    List& list = mLists[id];
    list.id = id;
    mOrder.Append(id);
    Notify(&ChangeObserver::OnListCreated, id);
}

uint64_t ListDatabase::CreateList()
{
    // Two draws in one nanosecond could clash; the second list must not replace the first.
    uint64_t id = CreatePersistentIdentifier();
    // 0 is also ruled out because mOrder uses it for folder entries.
    while (id == 0 || id == kInvalidListID || GetList(id) != nullptr) {
        id = CreatePersistentIdentifier();
    }
    StoreNewList(id);
    return id;
}

void ListDatabase::CreateListWithID(uint64_t id)
{
    if (id == 0 || id == kInvalidListID) {
        KS_ERROR("List not created: id %llu names no list", static_cast<unsigned long long>(id));
        return;
    }
    if (GetList(id) != nullptr) {
        // Undo and a session peer re-create lists they think are gone; the held one has the data.
        KS_LOG("List %llu not created again: it exists", static_cast<unsigned long long>(id));
        return;
    }
    StoreNewList(id);
}

void ListDatabase::DeleteList(uint64_t id)
{
    if (id == kInvalidListID) {
        return;
    }
    auto found = mLists.find(id);
    // Leaving here for an unknown id also protects the folders: they are stored as id 0, and
    // RemoveFirst(0) could take one of them.
    if (found == mLists.end()) {
        return;
    }
    // The link is found through the list, so it must be dropped before the erase.
    DropLink(found->second);
    mLists.erase(found);
    mOrder.RemoveFirst(id);
    Notify(&ChangeObserver::OnListRemoved, id);
}

void ListDatabase::RemoveAll()
{
    DropAllLinks();
    mLists.clear();
    mOrder.Clear();
    mObservers.Notify([](ChangeObserver* observer) { observer->OnAllListsRemoved(); });
}

void ListDatabase::GetLists(std::vector<uint64_t>& ids) const
{
    mOrder.GetIds(ids);
}

const char* ListDatabase::GetListName(uint64_t id) const
{
    const List* list = GetList(id);
    return list != nullptr && list->name.Valid() ? list->name->CString() : nullptr;
}

bool ListDatabase::HasListName(const char* name) const
{
    return GetListByExactName(name) != 0;
}

// Walks the lists ignoring case; with several holders of a name the first in map order wins.
uint64_t ListDatabase::GetListByExactName(const char* name) const
{
    for (const auto& [id, list] : mLists) {
        if (list.name.Valid() && NamesEqual(list.name->CString(), name)) {
            return id;
        }
    }
    return 0;
}

// Matches a name or the part after any of its slashes, ignoring case: "Enemies/Boss/Loot" is found
// by "Boss/Loot" and by "loot", but not by "Boss". Each pass of an entry through the queue strips
// one more leading folder.
uint64_t ListDatabase::GetListByPartialName(const char* name) const
{
    if (name == nullptr) {
        return 0;
    }
    // Breadth first, so a shallower match beats a deeper one whatever the ids.
    std::deque<std::pair<const char*, uint64_t>> queue;
    // The queue holds pointers into the name strings, which stay put because nothing is renamed
    // during the search.
    for (const auto& [id, list] : mLists) {
        if (list.name.Valid()) {
            queue.emplace_back(list.name->CString(), id);
        }
    }
    while (!queue.empty()) {
        auto [text, id] = queue.front();
        queue.pop_front();
        if (NamesEqual(text, name)) {
            return id;
        }
        const char* slash = std::strchr(text, '/');
        if (slash != nullptr) {
            queue.emplace_back(slash + 1, id);
        }
    }
    return 0;
}

void ListDatabase::SetListName(uint64_t id, const char* name)
{
    if (name == nullptr) {
        KS_ERROR("List %llu not renamed: no name", static_cast<unsigned long long>(id));
        return;
    }
    // A copy, since name may point into the string that Set overwrites below.
    std::string chosen = name;
    uint64_t holder = GetListByExactName(name);
    // The list may keep its own name or change only its case. If another list holds "Loot", the
    // loop tries "Loot (2)", then "Loot (3)", and stops at "Loot (99)" at the latest.
    if (holder != 0 && holder != id) {
        char candidate[kSuffixedNameSize];
        for (int32_t suffix = kFirstSuffix; suffix <= kLastSuffix; ++suffix) {
            std::snprintf(candidate, sizeof(candidate), "%s (%d)", name, suffix);
            // The list's own current name counts as taken too.
            if (!HasListName(candidate) || suffix == kLastSuffix) {
                break;
            }
        }
        chosen = candidate;
    }
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    // In place, so every holder of the name object (a duplicate database) sees it.
    if (list->name.Valid()) {
        list->name->Set(chosen);
    } else {
        list->name = StringObject::CreateFromStdString(chosen, GetPool());
    }
    Notify(&ChangeObserver::OnListRenamed, id);
}

// Without an object the reference carries mSourceTag; with one it names the object by its
// identifier, so it doesn't keep the object alive.
ListReference ListDatabase::GetListReference(uint64_t id, const Handle<GameObject>& object) const
{
    if (!object.Valid()) {
        return ListReference(id, int32_t(mSourceTag), Handle<GameObjectReference>());
    }
    return ListReference(id, ListReference::kObjectLists, GameObjectReference::CreateMonitoredReferenceTo(object));
}

// Copies the containers, while the handles inside still point at the same name, text and receiver
// objects. Renaming a list or column in place therefore shows in both databases, whereas adding or
// removing rows doesn't. Observers are not copied.
Handle<ListDatabase> ListDatabase::Duplicate(int32_t pool) const
{
    Handle<ListDatabase> copy(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(pool));
    copy->mLists = mLists;
    copy->mOrder = mOrder;
    copy->mSourceTag = mSourceTag;
    return copy;
}

// Rows and cells -------------------------------------------------------------

int32_t ListDatabase::GetListRowCount(uint64_t id) const
{
    const List* list = GetList(id);
    return list != nullptr ? int32_t(list->rows.size()) : 0;
}

int32_t ListDatabase::GetRowColumnCount(uint64_t id, int32_t row) const
{
    const List* list = GetList(id);
    if (list == nullptr || row < 0 || size_t(row) >= list->rows.size()) {
        return 0;
    }
    return int32_t(list->rows[size_t(row)].size());
}

const std::vector<ListDatabase::Row>* ListDatabase::GetRows(uint64_t id) const
{
    const List* list = GetList(id);
    return list != nullptr ? &list->rows : nullptr;
}

void ListDatabase::SetRows(uint64_t id, const std::vector<Row>& rows)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    // GetRows hands out this very vector, and a caller may pass it back; then there is nothing to
    // copy, but observers still hear of it.
    if (&rows != &list->rows) {
        list->rows = rows;
    }
    Notify(&ChangeObserver::OnReplacedAll, id);
}

// The caller's vector receives the old rows, so a second call with it undoes the first, and no
// cell is copied.
void ListDatabase::SwapRows(uint64_t id, std::vector<Row>& rows)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    list->rows.swap(rows);
    Notify(&ChangeObserver::OnReplacedAll, id);
}

// A bad id, row or column gives the shared empty cell. A reference to a real cell holds only until
// the row or list changes.
const ListDatabase::ListItem& ListDatabase::Get(uint64_t id, int32_t row, int32_t column) const
{
    const List* list = GetList(id);
    if (list == nullptr || row < 0 || size_t(row) >= list->rows.size() || column < 0 ||
        size_t(column) >= list->rows[size_t(row)].size()) {
        return sEmptyValue;
    }
    return list->rows[size_t(row)][size_t(column)];
}

void ListDatabase::Set(uint64_t id, const ListItem& item, int32_t row, int32_t column)
{
    Row* cells = FindRow(id, row);
    if (cells == nullptr || column < 0) {
        return;
    }
    // Copied first: the item may be a cell of this very row, which padding moves.
    ListItem copy = item;
    if (size_t(column) >= cells->size()) {
        // Setting column 4 of a two-cell row makes it five cells long, with default cells at 2 and
        // 3.
        cells->resize(size_t(column) + 1);
    }
    (*cells)[size_t(column)] = copy;
    Notify(&ChangeObserver::OnRowChanged, id, row);
}

void ListDatabase::Push(uint64_t id, const ListItem& item)
{
    InsertRow(id, item, -1);
}

// Gives back the first cell of the last row and drops the rest of that row. An empty list gives a
// default cell and no event.
ListDatabase::ListItem ListDatabase::Pop(uint64_t id)
{
    List* list = GetList(id);
    if (list == nullptr || list->rows.empty()) {
        return ListItem();
    }
    ListItem first = list->rows.back().empty() ? ListItem() : list->rows.back().front();
    int32_t row = int32_t(list->rows.size()) - 1;
    list->rows.pop_back();
    Notify(&ChangeObserver::OnRowRemoved, id, row);
    return first;
}

void ListDatabase::InsertRow(uint64_t id, const ListItem& item, int32_t row)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    // The item is copied into the new row before the insert can move the cell it may refer to.
    Row inserted(1, item);
    // An index out of range appends, and row is rewritten so the event carries the real position.
    if (row < 0 || size_t(row) > list->rows.size()) {
        row = int32_t(list->rows.size());
    }
    list->rows.insert(list->rows.begin() + row, std::move(inserted));
    Notify(&ChangeObserver::OnRowInserted, id, row);
}

void ListDatabase::ReplaceRow(uint64_t id, int32_t row, Row cells)
{
    Row* target = FindRow(id, row);
    if (target == nullptr) {
        return;
    }
    *target = std::move(cells);
    Notify(&ChangeObserver::OnRowChanged, id, row);
}

void ListDatabase::InsertRowCells(uint64_t id, int32_t row, Row cells)
{
    List* list = GetList(id);
    // Unlike InsertRow this refuses a bad index; row equal to the row count appends.
    if (list == nullptr || row < 0 || size_t(row) > list->rows.size()) {
        return;
    }
    list->rows.insert(list->rows.begin() + row, std::move(cells));
    Notify(&ChangeObserver::OnRowInserted, id, row);
}

void ListDatabase::RemoveRow(uint64_t id, int32_t row)
{
    List* list = GetList(id);
    // A found row proves the list exists, so list needs no check of its own.
    if (FindRow(id, row) == nullptr) {
        return;
    }
    list->rows.erase(list->rows.begin() + row);
    Notify(&ChangeObserver::OnRowRemoved, id, row);
}

void ListDatabase::AppendColumn(uint64_t id, const ListItem& item, int32_t row)
{
    Row* cells = FindRow(id, row);
    if (cells == nullptr) {
        return;
    }
    ListItem copy = item;  // the item may live in this row
    cells->push_back(copy);
    Notify(&ChangeObserver::OnRowChanged, id, row);
}

void ListDatabase::RemoveColumn(uint64_t id, int32_t row, int32_t column)
{
    Row* cells = FindRow(id, row);
    if (cells == nullptr || column < 0 || size_t(column) >= cells->size()) {
        return;
    }
    cells->erase(cells->begin() + column);
    // A row never stays behind empty here: taking its last cell removes the row, and observers get
    // OnRowRemoved instead of OnRowChanged.
    if (!cells->empty()) {
        Notify(&ChangeObserver::OnRowChanged, id, row);
        return;
    }
    List* list = GetList(id);
    list->rows.erase(list->rows.begin() + row);
    Notify(&ChangeObserver::OnRowRemoved, id, row);
}

// The position to is counted with the moved row still in place, and may equal the row count to
// move to the end. Moving 1 to 4 in A B C D E erases B, so the target becomes 3 and the result is
// A C D B E.
void ListDatabase::MoveRow(uint64_t id, int32_t from, int32_t to)
{
    List* list = GetList(id);
    if (list == nullptr || from < 0 || size_t(from) >= list->rows.size() || to < 0 ||
        size_t(to) > list->rows.size()) {
        return;
    }
    Row moved = std::move(list->rows[size_t(from)]);
    list->rows.erase(list->rows.begin() + from);
    int32_t target = from < to ? to - 1 : to;
    list->rows.insert(list->rows.begin() + target, std::move(moved));
    Notify(&ChangeObserver::OnReordered, id);
}

void ListDatabase::ClearList(uint64_t id)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    // Only the rows go; the name, column names, header flag and asset link stay.
    list->rows.clear();
    Notify(&ChangeObserver::OnCleared, id);
}

int32_t ListDatabase::FindFirstRowWithValue(uint64_t id, const ValueReference& value, int32_t column) const
{
    const List* list = GetList(id);
    // The range is that of the column names, so names must exist before a search can match;
    // shorter rows are skipped below.
    if (list == nullptr || column < 0 || size_t(column) >= list->columnNames.size()) {
        return -1;
    }
    for (size_t row = 0; row < list->rows.size(); ++row) {
        const Row& cells = list->rows[row];
        if (size_t(column) >= cells.size() || cells[size_t(column)].kind != ListItem::kNumber) {
            continue;
        }
        // Both sides are resolved through the pool, so a variable cell matches by its current
        // value. Values closer than 0.00001 count as equal: 1.0 finds 1.000005 but not 1.001.
        float cell = float(cells[size_t(column)].value.Get(GetPool()));
        float wanted = float(value.Get(GetPool()));
        if (std::fabs(cell - wanted) < kValueTolerance) {
            return int32_t(row);
        }
    }
    return -1;
}

int32_t ListDatabase::FindFirstRowWithString(uint64_t id, const char* text, int32_t column) const
{
    const List* list = GetList(id);
    if (list == nullptr || column < 0 || size_t(column) >= list->columnNames.size()) {
        return -1;
    }
    for (size_t row = 0; row < list->rows.size(); ++row) {
        const Row& cells = list->rows[row];
        if (size_t(column) >= cells.size()) {
            continue;
        }
        const ListItem& cell = cells[size_t(column)];
        // Asset cells are passed over, since their kind is kAsset even though they carry text.
        if (cell.kind == ListItem::kText && cell.text.Valid() && NamesEqual(cell.text->CString(), text)) {
            return int32_t(row);
        }
    }
    return -1;
}

void ListDatabase::CopyFromList(uint64_t id, uint64_t sourceID, const Handle<ListDatabase>& source)
{
    List* list = GetList(id);
    const List* from = source.Valid() ? source->GetList(sourceID) : nullptr;
    if (list == nullptr || from == nullptr) {
        return;
    }
    // Taken before anything is replaced: the source may be this very list.
    std::vector<Row> rows = from->rows;
    std::vector<Handle<StringObject>> names;
    for (const Handle<StringObject>& name : from->columnNames) {
        // New string objects, because SetColumnName edits a name in place and would otherwise
        // change the source's column too.
        names.push_back(StringObject::CreateFromCString(name.Valid() ? name->CString() : "", GetPool()));
    }
    bool header = from->firstRowIsHeader;
    list->rows = std::move(rows);
    list->columnNames = std::move(names);
    // Its pointers belong to the names just replaced.
    list->columnNameCache.clear();
    list->firstRowIsHeader = header;
    Notify(&ChangeObserver::OnReplacedAll, id);
}

void ListDatabase::InsertFromList(uint64_t id, uint64_t sourceID, const Handle<ListDatabase>& source, int32_t row)
{
    List* list = GetList(id);
    const List* from = source.Valid() ? source->GetList(sourceID) : nullptr;
    if (list == nullptr || from == nullptr || from->rows.empty()) {
        return;
    }
    std::vector<Row> rows = from->rows;  // the rows as they were, also when inserting a list into itself
    if (row < 0 || size_t(row) > list->rows.size()) {
        row = int32_t(list->rows.size());
    }
    // Inserting the rows A B into their own list at 1 gives A A B B.
    list->rows.insert(list->rows.begin() + row, rows.begin(), rows.end());
    Notify(&ChangeObserver::OnReplacedAll, id);
}

void ListDatabase::SortRows(uint64_t id, bool descending)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    ListItemOrder::SortRows(list->rows, GetPool(), descending);
    // Sorting and shuffling whole rows reports OnReordered, while the same work inside one row
    // reports OnRowChanged for that row.
    Notify(&ChangeObserver::OnReordered, id);
}

void ListDatabase::SortCells(uint64_t id, int32_t row, bool descending)
{
    Row* cells = FindRow(id, row);
    if (cells == nullptr) {
        return;
    }
    ListItemOrder::SortCells(*cells, GetPool(), descending);
    Notify(&ChangeObserver::OnRowChanged, id, row);
}

void ListDatabase::SortLowToHigh(uint64_t id)
{
    SortRows(id, false);
}

void ListDatabase::SortHighToLow(uint64_t id)
{
    SortRows(id, true);
}

void ListDatabase::SortColumnsLowToHigh(uint64_t id, int32_t row)
{
    SortCells(id, row, false);
}

void ListDatabase::SortColumnsHighToLow(uint64_t id, int32_t row)
{
    SortCells(id, row, true);
}

void ListDatabase::ShuffleRows(uint64_t id)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    ListItemOrder::ShuffleRows(list->rows);
    Notify(&ChangeObserver::OnReordered, id);
}

void ListDatabase::ShuffleColumns(uint64_t id, int32_t row)
{
    Row* cells = FindRow(id, row);
    if (cells == nullptr) {
        return;
    }
    ListItemOrder::ShuffleCells(*cells);
    Notify(&ChangeObserver::OnRowChanged, id, row);
}

// Columns --------------------------------------------------------------------

void ListDatabase::SetColumnName(uint64_t id, int32_t column, const char* text)
{
    List* list = GetList(id);
    if (list == nullptr || text == nullptr || column < 0) {
        return;
    }
    // Gaps are filled with column numbers: naming column 2 of an unnamed list first stores "1",
    // "2", "3" and then overwrites the last.
    while (list->columnNames.size() <= size_t(column)) {
        list->columnNames.push_back(
            StringObject::CreateFromStdString(std::to_string(list->columnNames.size() + 1), GetPool()));
    }
    Handle<StringObject>& name = list->columnNames[size_t(column)];
    if (name.Valid()) {
        name->Set(text);
    } else {
        name = StringObject::CreateFromCString(text, GetPool());
    }
    Notify(&ChangeObserver::OnColumnNameChanged, id, column);
}

int32_t ListDatabase::GetColumnIndexByName(uint64_t id, const char* text) const
{
    const List* list = GetList(id);
    if (list == nullptr) {
        return -1;
    }
    for (size_t column = 0; column < list->columnNames.size(); ++column) {
        const Handle<StringObject>& name = list->columnNames[column];
        if (name.Valid() && NamesEqual(name->CString(), text)) {
            return int32_t(column);
        }
    }
    return -1;
}

int32_t ListDatabase::GetHeaderColumnCount(uint64_t id) const
{
    const List* list = GetList(id);
    return list != nullptr ? int32_t(list->columnNames.size()) : 0;
}

const char* const* ListDatabase::GetColumnNameList(uint64_t id, int32_t* count)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return nullptr;
    }
    // May store default names in the list, so count is read after the call. An unknown list
    // returns earlier and leaves count untouched.
    const char* const* names = list->GetColumnNames(GetPool());
    if (count != nullptr) {
        *count = int32_t(list->columnNames.size());
    }
    return names;
}

void ListDatabase::SetColumnNameList(uint64_t id, const char* const* names, int32_t count)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    list->SetColumnNames(names, count, GetPool());
    Notify(&ChangeObserver::OnReplacedAll, id);
}

void ListDatabase::SetListFirstRowIsHeader(uint64_t id, bool firstRowIsHeader)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    // The flag takes effect at the next LoadFromAsset; rows and names already held are not
    // rearranged.
    list->firstRowIsHeader = firstRowIsHeader;
    Notify(&ChangeObserver::OnReplacedAll, id);
}

// Order ----------------------------------------------------------------------

const char* ListDatabase::GetEmptyFolderName(int32_t index) const
{
    return mOrder.GetFolderName(index);
}

void ListDatabase::Reorder(const uint64_t* ids, const char* const* names, int32_t count)
{
    // Renames asked for by the order go through SetListName, so they get the same clash suffix and
    // event as any other.
    auto rename = [this](uint64_t id, const char* name) { SetListName(id, name); };
    if (!mOrder.Replace(ids, names, count, GetPool(), rename)) {
        KS_ERROR("List order not changed: no ids or names for %d entries", count);
    }
}

// CSV link -------------------------------------------------------------------

ListDatabase::ListItem ListDatabase::MakeCell(const char* field, const Handle<GameObject>& owner) const
{
    // Numbers win over variable names.
    float number = 0.0f;
    if (AttemptFloatConversion(field, number)) {
        return ListItem::Number(double(number));
    }
    Handle<VariableDatabase> database;
    ValueReference variable = ValueReference::FindVariable(field, owner, GetPool(), database);
    // A constant result here means no variable of that name was found.
    if (!variable.IsConstant()) {
        ListItem item;
        item.value = variable;
        return item;
    }
    ListItem item = ListItem::Text(field, GetPool());
    CheckItemForAssetString(item);
    return item;
}

void ListDatabase::LoadFromAsset(uint64_t id, const Handle<TextAsset>& asset, const Handle<GameObject>& owner)
{
    List* list = GetList(id);
    // An invalid asset leaves the list as it was, while an asset without text empties it.
    if (list == nullptr || !asset.Valid()) {
        return;
    }
    list->rows.clear();
    // Without a header row the names stay empty until GetColumnNames numbers the columns.
    list->columnNames.clear();
    list->columnNameCache.clear();
    const Handle<StringObject>& text = asset->GetText();
    std::vector<CsvReader::Line> lines =
        text.Valid() ? CsvReader::Read(text->CString(), text->Length()) : std::vector<CsvReader::Line>();
    for (size_t line = 0; line < lines.size(); ++line) {
        Row row;
        for (const std::string& field : lines[line]) {
            row.push_back(MakeCell(field.c_str(), owner));
        }
        if (line == 0 && list->firstRowIsHeader) {
            for (const ListItem& cell : row) {
                list->columnNames.push_back(cell.GetAsString(GetPool(), false));
            }
        } else if (!row.empty()) {
            list->rows.push_back(std::move(row));
        }
    }
    Notify(&ChangeObserver::OnReplacedAll, id);
}

// Records the asset and subscribes a receiver for its changes; it doesn't read the rows itself.
// The receiver is told this database's unique id, which DropLink later compares to decide who
// unsubscribes.
void ListDatabase::LinkToAsset(uint64_t id, const Handle<GameObject>& owner, const Handle<TextAsset>& asset)
{
    List* list = GetList(id);
    if (list == nullptr) {
        return;
    }
    // The old file's receiver goes, or a change of that file would still overwrite the list.
    DropLink(*list);
    list->linkedTextAsset = asset;
    Handle<TextUpdatedEventReceiver> receiver(
        ObjectTracker::GetInstance()->CreateObject<TextUpdatedEventReceiver>(GetPool()));
    receiver->Setup(GetListReference(id, owner), id, asset.Valid() ? asset->GetUniqueID() : 0, GetUniqueID());
    // Stored before the event manager is looked up, so DropLink finds the receiver even when there
    // was none to subscribe with.
    list->textReceiver = receiver;
    Handle<EventManager> events = EventManagerOfPool(GetPool());
    if (!events.Valid()) {
        KS_ERROR("List %llu will not reload: pool %d has no event manager", static_cast<unsigned long long>(id),
                 GetPool());
        return;
    }
    events->Subscribe(receiver);
}

bool ListDatabase::IsLinkedToAsset(uint64_t id) const
{
    const List* list = GetList(id);
    return list != nullptr && list->linkedTextAsset.Valid();
}

Handle<TextAsset> ListDatabase::GetTextAsset(uint64_t id) const
{
    const List* list = GetList(id);
    return list != nullptr ? list->linkedTextAsset : Handle<TextAsset>();
}

void ListDatabase::DropLink(List& list)
{
    // Moved to a local so the list is fully unlinked on every path while the receiver stays alive
    // for Unsubscribe.
    Handle<TextUpdatedEventReceiver> receiver = std::move(list.textReceiver);
    list.textReceiver = nullptr;
    list.linkedTextAsset = nullptr;
    // A duplicate database shares its source's receivers; only the maker unsubscribes them.
    if (!receiver.Valid() || receiver->GetLinkingDatabase() != GetUniqueID()) {
        return;
    }
    Handle<EventManager> events = EventManagerOfPool(GetPool());
    if (events.Valid()) {
        events->Unsubscribe(receiver);
    }
}

void ListDatabase::DropAllLinks()
{
    for (auto& [id, list] : mLists) {
        DropLink(list);
    }
}

void ListDatabase::CheckItemForAssetString(ListItem& item) const
{
    if (!item.text.Valid()) {
        return;
    }
    // The type first: a text without an asset kind's extension costs no storage query.
    FileType::FileType type = GetFileType(item.text->GetFilenameExtension());
    if (type == FileType::OTHER) {
        return;
    }
    Handle<AssetDatabase> assets = AssetDatabaseOfPool(GetPool());
    // AssetExists refuses (and reports) a path leading outside the project.
    if (!assets.Valid() || !assets->AssetExists(item.text->CString())) {
        return;
    }
    Handle<Asset> asset = GetOrCreateAssetByType(item.text->CString(), type, GetPool());
    if (asset.Valid()) {
        // The text stays beside the asset: it is what GetAsString returns and what the archive
        // stores.
        item.asset = asset;
        item.kind = ListItem::kAsset;
    }
}

// Archive --------------------------------------------------------------------

bool ListDatabase::WritesNoEntries() const
{
    // Mirrors the skip rule of Serialize: folders and existing lists are written, ids without a
    // list are not. Change both together.
    for (const OrderData& order : mOrder.Entries()) {
        if (order.id == 0 || GetList(order.id) != nullptr) {
            return false;
        }
    }
    return true;
}

int32_t ListDatabase::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;  // lists are exported whole
    if (!archive.Valid()) {
        KS_ERROR("Lists not written: no archive");
        return -1;
    }
    int32_t lists = archive->AddMarker(kListsTag, parent);
    if (lists < 0) {
        KS_ERROR("Lists not written: archive entry %d cannot take them", parent);
        return -1;
    }
    // Follows mOrder, not mLists, so that reading the entries in sequence restores the order; a
    // list absent from mOrder isn't written.
    for (const OrderData& order : mOrder.Entries()) {
        const List* list = order.id != 0 ? GetList(order.id) : nullptr;
        if (order.id != 0 && list == nullptr) {
            continue;
        }
        uint8_t id[8];
        // A fixed byte order keeps the archive independent of the machine; ReadEntry loads it the
        // same way.
        StoreLittleEndian64(id, order.id);
        int32_t entry = archive->Add(kEntryTag, lists, id, sizeof(id), true);
        if (list != nullptr) {
            ListArchive::WriteList(archive, *list, entry);
        } else if (order.name.Valid()) {
            // A folder entry has id 0 and, if known, its path under the same tag a list uses for
            // its name.
            CopyStringToArchive(archive, kNameTag, order.name, entry);
        }
    }
    return lists;
}

void ListDatabase::Deserialize(const Handle<Archive>& archive, int32_t parent, const Handle<GameObject>& owner)
{
    // Links go first, since clearing mLists would lose the receivers to unsubscribe. After this
    // the database is empty, and stays so if the archive has no lists.
    DropAllLinks();
    mLists.clear();
    mOrder.Clear();
    int32_t lists = archive.Valid() ? archive->FindChildIDByType(kListsTag, parent) : -1;
    if (lists < 0) {
        return;  // written before lists existed
    }
    for (int32_t n = 0; n < archive->GetChildCount(lists); ++n) {
        ReadEntry(*archive, archive->GetChildID(lists, n), owner);
    }
}

void ListDatabase::ReadEntry(const Archive& archive, int32_t entry, const Handle<GameObject>& owner)
{
    const uint8_t* idBytes = GetArchivePayload(archive, entry, sizeof(uint64_t));
    if (idBytes == nullptr) {
        KS_LOG("List entry %d skipped: its id is %zu bytes, not 8", entry, archive.GetLength(entry));
        return;
    }
    uint64_t id = LoadLittleEndian64(idBytes);
    // Id 0 marks a folder; one without a path is kept as a bare 0, so the positions after it don't
    // shift.
    if (id == 0) {
        int32_t path = ListArchive::FindFolderPath(archive, entry);
        if (path >= 0) {
            mOrder.AppendFolder(GetArchiveText(archive, path).c_str(), GetPool());
        } else {
            mOrder.Append(0);
        }
        return;
    }
    if (GetList(id) != nullptr) {
        KS_LOG("List entry %d skipped: list %llu was read already", entry, static_cast<unsigned long long>(id));
        return;
    }
    std::string linkedPath;
    // Stored before linking, because LinkToAsset looks the list up by id.
    mLists.emplace(id, ListArchive::ReadList(archive, entry, id, *this, linkedPath));
    mOrder.Append(id);
    if (linkedPath.empty()) {
        return;
    }
    Handle<AssetDatabase> assets = AssetDatabaseOfPool(GetPool());
    if (!assets.Valid()) {
        KS_ERROR("List %llu not linked to %s: pool %d has no asset database", static_cast<unsigned long long>(id),
                 linkedPath.c_str(), GetPool());
        return;
    }
    // The rows stay as archived; the file is read again at its next change.
    LinkToAsset(id, owner, assets->LoadAsset<TextAsset>(linkedPath.c_str(), true));
}

} // namespace KS
