#pragma once

#include "actions/TypedAction.h"
#include "data/ListDatabase.h"
#include "data/ListReference.h"
#include "data/ValueReference.h"

namespace KS {

// The designer's one action for changing and querying lists: eighteen
// operations that add, remove, sort, shuffle, copy, count and search rows and
// cells, moving numbers between cells and variables. Rows and columns are
// typed 1-based. Every operation finishes inside Run.
class ManipulateListAction : public TypedAction<ManipulateListAction, 'ATML'> {
public:
    enum Operation : int32_t {
        kAddRow = 0,
        kRemoveRow = 1,
        kSortRows = 2,
        kSortColumnsInRow = 3,
        kShuffleRows = 4,
        kShuffleColumnsInRow = 5,
        kRemoveCell = 6,
        kCopyCellToVariable = 7,
        kCopyValueToCell = 8,
        kCountRows = 9,
        kCountColumnsInRow = 10,
        kDuplicateList = 11,
        kCopyRowToList = 12,
        kClearList = 13,
        kCopyListIntoList = 14,
        kMoveRowToList = 15,
        kSearchForValue = 16,
        kSearchForText = 17,
    };
    static constexpr int32_t kOperationCount = 18;
    enum Placement : int32_t { kTop = 0, kBottom = 1, kRowIndex = 2 };
    enum SortDirection : int32_t { kLowToHigh = 0, kHighToLow = 1 };

    static const ActionDescription sDescription;
    static const char* const sManipulationFunctionNames[kOperationCount];

    void Init() override;
    void Run() override;

    // A one-byte payload and one child per setting; the row always under
    // 'MLIX' and the value always under 'MLVL'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "%s for list %s", "????" for a list that cannot be found.
    Handle<StringObject> GetSummary() override;

    // False only for a variable of an object going into a list that is not that object's.
    static bool CanValBeCopiedToList(const ValueReference& value, const ListReference& list);

    void SetList(const ListReference& list) { mList = list; }
    void SetOperation(int32_t operation) { mOperation = operation; }
    void SetPlacement(int32_t placement) { mPlacement = placement; }
    void SetRow(const ValueReference& row) { mRow = row; }
    void SetColumn(const ValueReference& column) { mColumn = column; }
    void SetSortDirection(int32_t direction) { mSortDirection = direction; }
    void SetValue(const ValueReference& value) { mValue = value; }
    void SetCopyValueOnly(bool valueOnly) { mCopyValueOnly = valueOnly; }
    void SetCopyHeaderNames(bool copyNames) { mCopyHeaderNames = copyNames; }
    void SetCopyToList(const ListReference& list) { mCopyToList = list; }
    void SetCopyToPlacement(int32_t placement) { mCopyToPlacement = placement; }
    void SetInsertBeforeRow(const ValueReference& row) { mInsertBeforeRow = row; }
    void SetValueToFind(const ValueReference& value) { mValueToFind = value; }
    void SetTextToFind(const char* text);
    bool GetCopyValueOnly() const { return mCopyValueOnly; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // A number cell holding the value: linked when allowed and wanted, else its number.
    ListDatabase::ListItem MakeCell(const ValueReference& value, const ListReference& list) const;
    // Operations 12 and 15.
    void CopyRowToList(ListDatabase& lists, int32_t row, bool move);
    void CopyListIntoList(ListDatabase& lists, int32_t row);
    int32_t SourceRow(const ListDatabase& lists, int32_t row) const;
    bool UsesInsertRow() const;

    ListReference mList;
    int32_t mOperation = kAddRow;
    int32_t mPlacement = kTop;
    ValueReference mRow;     // 1-based; shown as 'MLIX' or 'MLIR'
    ValueReference mColumn;  // 1-based
    int32_t mSortDirection = kLowToHigh;
    ValueReference mValue;   // inserted (0 and 8) or the destination variable (the others)
    bool mCopyValueOnly = false;
    bool mCopyHeaderNames = false;
    ListReference mCopyToList;
    int32_t mCopyToPlacement = kTop;
    ValueReference mInsertBeforeRow;  // 1-based
    ValueReference mValueToFind;
    Handle<StringObject> mTextToFind;
};

} // namespace KS
