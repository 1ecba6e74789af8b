#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "data/DisplayOrder.h"
#include "data/ListReference.h"
#include "data/ObserverList.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"
#include "data/VariableSource.h"

namespace KS {

class Archive;
class Asset;
class GameObject;
class TextAsset;

// The lists of one owner (the project, a scene, a game object, a network
// session): named tables whose rows may differ in length and whose cells are
// numbers (constants or bound to a variable), texts or asset paths. A list's
// name is a path «Folder/Sub/Name» compared without ASCII case; names need not
// be unique, lists are keyed by id. A list may be filled from the CSV text of
// a text asset and stay linked to it, reloading when the file changes.
//
// Main thread only. Operations given an id that names no list, or a row or
// column out of range, change nothing, tell no observer and give the neutral
// result (0, -1, null or the empty cell).
class ListDatabase : public Object {
public:
    class TextUpdatedEventReceiver;

    // One cell.
    struct ListItem {
        enum Kind : int32_t { kNumber = 0, kText = 1, kAsset = 2 };

        ValueReference value;        // the number of a number cell
        Handle<StringObject> text;   // a text cell's text, an asset cell's project-relative path
        Handle<Asset> asset;         // an asset cell's asset
        int32_t kind = kNumber;

        ListItem() = default;
        ListItem(const ListItem& other) = default;
        // Moving copies as well, so the source stays whole.
        ListItem(ListItem&& other) noexcept : ListItem(static_cast<const ListItem&>(other)) {}
        ListItem& operator=(const ListItem& other) = default;
        ListItem& operator=(ListItem&& other) noexcept { return *this = static_cast<const ListItem&>(other); }

        static ListItem Number(double value);
        // A text cell holding a new string object in the pool.
        static ListItem Text(const char* text, int32_t pool);

        // Text and asset cells: their own text object, shared. Number cells: a
        // new string holding the value as "%f", or, when not numeric and bound
        // to a variable, the variable's name ("" when it is not found). Other
        // kinds: null.
        Handle<StringObject> GetAsString(int32_t pool, bool numeric) const;
    };

    using Row = std::vector<ListItem>;

    struct List {
        uint64_t id = 0;  // its key in the database
        Handle<StringObject> name;  // null until named
        bool firstRowIsHeader = false;  // the first CSV line gives the column names
        std::vector<Handle<StringObject>> columnNames;
        std::vector<const char*> columnNameCache;  // into columnNames; rebuilt by GetColumnNames
        std::vector<Row> rows;
        Handle<TextAsset> linkedTextAsset;  // null unless linked
        Handle<TextUpdatedEventReceiver> textReceiver;  // null unless linked

        // The column names as C strings, valid until the names change; null
        // when there are none. A list without names that has cells in its
        // first row is given "1", "2", ... for them first, and keeps them.
        const char* const* GetColumnNames(int32_t pool);
        // New string objects in the pool, one per text (null is ""); then the cache is rebuilt.
        void SetColumnNames(const char* const* names, int32_t count, int32_t pool);
        // A diagnostic dump to standard output.
        void Print(int32_t pool) const;
    };

    using OrderData = DisplayOrder::Entry;

    // Told after every change, synchronously, in registration order.
    class ChangeObserver {
    public:
        virtual ~ChangeObserver() = default;
        virtual void OnListCreated(uint64_t id) = 0;
        virtual void OnListRemoved(uint64_t id) = 0;
        virtual void OnListRenamed(uint64_t id) = 0;
        virtual void OnAllListsRemoved() = 0;
        // Cells of the row changed, were added, removed, sorted or shuffled.
        virtual void OnRowChanged(uint64_t id, int32_t row) = 0;
        virtual void OnRowInserted(uint64_t id, int32_t row) = 0;
        virtual void OnRowRemoved(uint64_t id, int32_t row) = 0;
        // Rows were sorted, shuffled or moved.
        virtual void OnReordered(uint64_t id) = 0;
        virtual void OnCleared(uint64_t id) = 0;
        // Rows, column names or the header flag were replaced as a whole.
        virtual void OnReplacedAll(uint64_t id) = 0;
        virtual void OnColumnNameChanged(uint64_t id, int32_t column) = 0;
    };

    // Archive entry types.
    static constexpr int32_t kListsTag = 'LIST';      // 1 byte 0
    static constexpr int32_t kEntryTag = 'LNFO';      // u64 id, 0 for an empty folder
    static constexpr int32_t kNameTag = 'LNAM';       // name or folder path with its NUL
    static constexpr int32_t kValueTag = 'LVAL';      // 16-byte ValueReference::Info
    static constexpr int32_t kStringTag = 'LSTR';     // cell text with its NUL
    static constexpr int32_t kRowTag = 'LROW';        // 1 byte 0, closes a row
    static constexpr int32_t kHeaderFlagTag = 'LFNH'; // 1 byte, 0 or 1
    static constexpr int32_t kAssetTag = 'LAST';      // linked text asset's path with its NUL
    static constexpr int32_t kColumnNameTag = 'LCNI'; // column name with its NUL
    static constexpr size_t kValueInfoSize = 16;

    // The id DeleteList ignores.
    static constexpr uint64_t kInvalidListID = ~uint64_t(0);

    // What Get answers for a cell that does not exist: the constant 0.
    static const ListItem sEmptyValue;

    ~ListDatabase() override;

    // Null and already registered observers are ignored. An observer must
    // unregister before it goes away.
    void AddChangeObserver(ChangeObserver* observer);
    void RemoveChangeObserver(ChangeObserver* observer);

    VariableSource GetSourceTag() const { return mSourceTag; }
    void SetSourceTag(VariableSource source) { mSourceTag = source; }

    // Lists -------------------------------------------------------------------

    uint64_t CreateList();
    // Undo and replication re-create lists under their ids. An id that already
    // names a list keeps that list (nothing is told); id 0 is refused.
    void CreateListWithID(uint64_t id);
    void DeleteList(uint64_t id);
    void RemoveAll();
    // Every order entry's id in display order, 0 for each empty folder.
    void GetLists(std::vector<uint64_t>& ids) const;
    List* GetList(uint64_t id);
    const List* GetList(uint64_t id) const;
    // Valid until the name changes; null for an unknown or unnamed list.
    const char* GetListName(uint64_t id) const;
    bool HasListName(const char* name) const;
    // The lowest id whose name equals the text without case; 0 when none.
    uint64_t GetListByExactName(const char* name) const;
    // Whole names first, in id order, then every name without its first
    // folder part, then without two, and so on; 0 when nothing matches.
    uint64_t GetListByPartialName(const char* name) const;
    // A name that the lowest-id list bearing it already holds gets the first
    // free suffix " (2)" .. " (99)" (" (99)" when all are taken).
    void SetListName(uint64_t id, const char* name);
    // {id, this database's source tag}; with a valid object, source 3 and that
    // object as owner.
    ListReference GetListReference(uint64_t id, const Handle<GameObject>& object) const;
    // A copy in the pool sharing the string objects, assets and text
    // receivers of this one; no observers.
    Handle<ListDatabase> Duplicate(int32_t pool) const;

    // Rows and cells ----------------------------------------------------------

    int32_t GetListRowCount(uint64_t id) const;
    int32_t GetRowColumnCount(uint64_t id, int32_t row) const;
    // The list's own rows; null for an unknown list.
    const std::vector<Row>* GetRows(uint64_t id) const;
    // Copies the rows (the list's own rows may be given); column names stay.
    void SetRows(uint64_t id, const std::vector<Row>& rows);
    // Trades the list's rows for rows, telling observers as SetRows does: undo
    // hands a list's rows back and forth without copying them.
    void SwapRows(uint64_t id, std::vector<Row>& rows);
    // The stored cell, valid until the list changes, or sEmptyValue.
    const ListItem& Get(uint64_t id, int32_t row, int32_t column) const;
    // Pads the row with default cells up to the column first.
    void Set(uint64_t id, const ListItem& item, int32_t row, int32_t column);
    void Push(uint64_t id, const ListItem& item);
    // The first cell of the last row, which goes; a default cell when there is none.
    ListItem Pop(uint64_t id);
    // A new one-cell row before the index; a negative index, or one past the
    // last row, appends.
    void InsertRow(uint64_t id, const ListItem& item, int32_t row);
    // A whole row's cells at once: replacing needs an existing row; inserting
    // takes any index up to the row count.
    void ReplaceRow(uint64_t id, int32_t row, Row cells);
    void InsertRowCells(uint64_t id, int32_t row, Row cells);
    void RemoveRow(uint64_t id, int32_t row);
    void AppendColumn(uint64_t id, const ListItem& item, int32_t row);
    // A row left without cells goes as well.
    void RemoveColumn(uint64_t id, int32_t row, int32_t column);
    // to counts positions as they were before the move (0 to rows).
    void MoveRow(uint64_t id, int32_t from, int32_t to);
    // Column names, the header flag and the link stay.
    void ClearList(uint64_t id);
    // Searches need column names covering the column; -1 when nothing matches.
    int32_t FindFirstRowWithValue(uint64_t id, const ValueReference& value, int32_t column) const;
    int32_t FindFirstRowWithString(uint64_t id, const char* text, int32_t column) const;
    void CopyFromList(uint64_t id, uint64_t sourceID, const Handle<ListDatabase>& source);
    // The source's rows as one block starting at row; a negative row, or one
    // past the last row, appends them.
    void InsertFromList(uint64_t id, uint64_t sourceID, const Handle<ListDatabase>& source, int32_t row);
    // By first cell: numbers, then texts, then asset paths; rows without cells
    // first. NaNs come after every other number, in both directions.
    void SortLowToHigh(uint64_t id);
    void SortHighToLow(uint64_t id);
    void SortColumnsLowToHigh(uint64_t id, int32_t row);
    void SortColumnsHighToLow(uint64_t id, int32_t row);
    void ShuffleRows(uint64_t id);
    void ShuffleColumns(uint64_t id, int32_t row);

    // Columns -----------------------------------------------------------------

    // Names missing before the column become their 1-based numbers.
    void SetColumnName(uint64_t id, int32_t column, const char* text);
    int32_t GetColumnIndexByName(uint64_t id, const char* text) const;
    int32_t GetHeaderColumnCount(uint64_t id) const;
    // The list's GetColumnNames; count (when given) gets the number of names.
    const char* const* GetColumnNameList(uint64_t id, int32_t* count);
    void SetColumnNameList(uint64_t id, const char* const* names, int32_t count);
    // Takes effect at the next load from the CSV text.
    void SetListFirstRowIsHeader(uint64_t id, bool firstRowIsHeader);

    // Order and folders -------------------------------------------------------

    const char* GetEmptyFolderName(int32_t index) const;
    // Non-zero ids are lists given those names (with the clash rule), 0 an
    // empty folder with that path. Callers pass every list: one left out
    // keeps its data but is neither listed nor written.
    void Reorder(const uint64_t* ids, const char* const* names, int32_t count);

    // CSV link ----------------------------------------------------------------

    // Replaces the rows and column names with the asset's CSV text; variable
    // names are looked up from the owner object's point of view.
    void LoadFromAsset(uint64_t id, const Handle<TextAsset>& asset, const Handle<GameObject>& owner);
    // Links and subscribes a receiver that reloads the list on every change of
    // the asset; an earlier link's receiver is unsubscribed. Does not read the text.
    void LinkToAsset(uint64_t id, const Handle<GameObject>& owner, const Handle<TextAsset>& asset);
    bool IsLinkedToAsset(uint64_t id) const;
    Handle<TextAsset> GetTextAsset(uint64_t id) const;
    // A text cell naming an existing file of an asset kind inside the project
    // becomes an asset cell.
    void CheckItemForAssetString(ListItem& item) const;

    // Archive -----------------------------------------------------------------

    // Writes 'LIST' under parent; its index, -1 for an invalid archive. The
    // export flag changes nothing.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const;
    // True when Serialize would write the 'LIST' entry alone: no list and no empty folder.
    bool WritesNoEntries() const;
    // Replaces every list and the order with the first 'LIST' under parent and
    // links the lists it names a text asset for; tells no observer. Entries
    // too short for their payload are skipped.
    void Deserialize(const Handle<Archive>& archive, int32_t parent, const Handle<GameObject>& owner);

private:
    using ListCall = void (ChangeObserver::*)(uint64_t id);
    using IndexCall = void (ChangeObserver::*)(uint64_t id, int32_t index);

    // Null for an unknown list; with a row, also for a row out of range.
    Row* FindRow(uint64_t id, int32_t row);
    void StoreNewList(uint64_t id);
    void SortRows(uint64_t id, bool descending);
    void SortCells(uint64_t id, int32_t row, bool descending);
    // Drops the list's link and unsubscribes the receiver this database made.
    void DropLink(List& list);
    void DropAllLinks();
    // One CSV field as a cell: a number, a bound variable or a text (maybe an asset).
    ListItem MakeCell(const char* field, const Handle<GameObject>& owner) const;
    // One 'LNFO' entry; its list, when it holds one, is stored and appended to the order.
    void ReadEntry(const Archive& archive, int32_t entry, const Handle<GameObject>& owner);

    void Notify(ListCall call, uint64_t id);
    void Notify(IndexCall call, uint64_t id, int32_t index);

    std::map<uint64_t, List> mLists;  // ascending ids
    DisplayOrder mOrder;
    VariableSource mSourceTag = VariableSource::kScene;  // written by the owner after creation
    ObserverList<ChangeObserver> mObservers;
};

} // namespace KS
