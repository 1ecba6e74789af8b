/*
 * Carries out one list edit, chosen by an operation number, each time the action runs, and passes
 * the same settings to the archive and the editor. Run finds the source list's database, turns the
 * typed row and column into indices and calls the database, leaving copies of rows or whole lists
 * to two helpers. One value reference is the input when a row is added or a cell is written, and
 * the result variable for counts, searches and cell reads. The row and the placement also change
 * meaning with the operation, so the field table, the index enum and the fill and apply pair have
 * to stay in step.
 */
#include "actions/ManipulateListAction.h"

#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/ActionOwner.h"
#include "actions/DesignerNumber.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/StringObject.h"

namespace KS {

// Indexed by the operation number, both in the editor's choice list and in GetSummary, so the
// order has to follow the Operation enum: entry 7 is the text for kCopyCellToVariable. The number
// itself is what gets saved, so a new operation belongs at the end of both.
const char* const ManipulateListAction::sManipulationFunctionNames[kOperationCount] = {
    "Add Row",
    "Remove Row",
    "Sort Rows",
    "Sort Columns in a Row",
    "Shuffle Rows",
    "Shuffle Columns in a Row",
    "Remove Cell",
    "Copy Cell to Variable",
    "Copy Variable/Value to Cell",
    "Set Variable to Number of Rows",
    "Set Variable to Number of Columns in Row",
    "Duplicate List",
    "Copy Row to List",
    "Clear List",
    "Copy List into List",
    "Move Row to List",
    "Search for Value",
    "Search for Text",
};

namespace {

using ListItem = ListDatabase::ListItem;
using Op = ManipulateListAction;

// Indexed by the Placement enum and shared by 'MLPL' and 'MLCT', so a change here shows up in both
// choice lists.
const char* const kPlacementNames[] = {"Top of the list", "Bottom of the list", "Row index"};
const char* const kDirectionNames[] = {"Low to High", "High to Low"};

// What the placement picks depends on the operation: for Add Row and Copy List into List it is
// where the new rows go, for Remove Row, Copy Row and Move Row it is the row taken from the source
// list. UsesInsertRow names the same five operations and has to change together with this list.
const int32_t kPlacedOps[] = {Op::kAddRow, Op::kRemoveRow, Op::kCopyRowToList, Op::kCopyListIntoList,
                              Op::kMoveRowToList};
// Compared with a placement, not an operation: it reveals 'MLIX' when 'MLPL' is 2, and 'MLCR' when
// 'MLCT' is 2.
const int32_t kRowIndexPlacement[] = {Op::kRowIndex};
const int32_t kSearchValueOp[] = {Op::kSearchForValue};
const int32_t kSearchTextOp[] = {Op::kSearchForText};
// These work inside a single row and ask for it directly, without a placement. No operation is
// both here and in kPlacedOps, which is what lets 'MLIR' and 'MLIX' edit the same mRow.
const int32_t kRowOps[] = {Op::kSortColumnsInRow, Op::kShuffleColumnsInRow, Op::kRemoveCell,
                           Op::kCopyCellToVariable, Op::kCopyValueToCell, Op::kCountColumnsInRow};
// The two searches take a column but no row, because they look down one column and answer with a
// row.
const int32_t kColumnOps[] = {Op::kRemoveCell, Op::kCopyCellToVariable, Op::kCopyValueToCell, Op::kSearchForValue,
                              Op::kSearchForText};
const int32_t kSortOps[] = {Op::kSortRows, Op::kSortColumnsInRow};
// Has to match the test in FillFields and ApplyFields that chooses between 'MLVL' and 'MLVR' for
// mValue. An operation added here alone would show a cell that neither method fills or reads.
const int32_t kInsertOps[] = {Op::kAddRow, Op::kCopyValueToCell};
const int32_t kDestinationOps[] = {Op::kRemoveRow, Op::kRemoveCell, Op::kCopyCellToVariable, Op::kCountRows,
                                   Op::kCountColumnsInRow, Op::kSearchForValue, Op::kSearchForText};
const int32_t kCopyToOps[] = {Op::kDuplicateList, Op::kCopyRowToList, Op::kCopyListIntoList, Op::kMoveRowToList};
const int32_t kRowCopyOps[] = {Op::kCopyRowToList, Op::kMoveRowToList};
// The operations that choose between a linked variable and its plain number, in MakeCell or in
// CopyRowToList. In the others mCopyValueOnly has no effect on Run.
const int32_t kValueOnlyOps[] = {Op::kAddRow, Op::kCopyValueToCell, Op::kCopyRowToList, Op::kMoveRowToList};
const int32_t kHeaderOps[] = {Op::kCopyListIntoList};

// The order here is the order of the cells handed to FillFields and ApplyFields. The row and the
// value have two entries each, with different labels and conditions, though each pair edits one
// member and is saved under one tag.
const FieldInfo kFields[] = {
    {.id = 'MLLR', .label = "List", .type = FieldType::kListReference},
    {.id = 'MLOP', .label = "Operation", .type = FieldType::kStringList,
     .options = ManipulateListAction::sManipulationFunctionNames, .optionCount = ManipulateListAction::kOperationCount},
    ShownIf({.id = 'MLPL', .label = "Placement", .type = FieldType::kStringList, .options = kPlacementNames,
             .optionCount = 3},
            'MLOP', kPlacedOps),
    ShownIf({.id = 'MLIX', .label = "Row", .type = FieldType::kInteger}, 'MLPL', kRowIndexPlacement),
    ShownIf({.id = 'SRCH', .label = "Value to find", .type = FieldType::kFloat}, 'MLOP', kSearchValueOp),
    ShownIf({.id = 'SRTX', .label = "Text to find", .type = FieldType::kString}, 'MLOP', kSearchTextOp),
    ShownIf({.id = 'MLIR', .label = "Row", .type = FieldType::kInteger}, 'MLOP', kRowOps),
    ShownIf({.id = 'MLIC', .label = "Column", .type = FieldType::kInteger}, 'MLOP', kColumnOps),
    ShownIf({.id = 'SMLN', .label = "", .type = FieldType::kSameLine}, 'MLOP', kColumnOps),
    ShownIf({.id = 'COLN', .label = "", .type = FieldType::kDynamicStringList}, 'MLOP', kColumnOps),
    ShownIf({.id = 'MLSD', .label = "Sort direction", .type = FieldType::kStringList, .options = kDirectionNames,
             .optionCount = 2},
            'MLOP', kSortOps),
    ShownIf({.id = 'MLVL', .label = "Value to insert", .type = FieldType::kFloat}, 'MLOP', kInsertOps),
    ShownIf({.id = 'MLVR', .label = "Destination variable", .type = FieldType::kFloat}, 'MLOP', kDestinationOps),
    ShownIf({.id = 'MLCL', .label = "Copy to list", .type = FieldType::kListReference}, 'MLOP', kCopyToOps),
    ShownIf({.id = 'MLCT', .label = "Copy to", .type = FieldType::kStringList, .options = kPlacementNames,
             .optionCount = 3},
            'MLOP', kRowCopyOps),
    ShownIf({.id = 'MLCR', .label = "Insert before row", .type = FieldType::kInteger}, 'MLCT', kRowIndexPlacement),
    ShownIf({.id = 'MLVO', .label = "Copy value only", .type = FieldType::kBoolean}, 'MLOP', kValueOnlyOps),
    ShownIf({.id = 'MLCH', .label = "Copy list header names", .type = FieldType::kBoolean}, 'MLOP', kHeaderOps),
};

// Positions in kFields, in the same order. A field inserted in just one of the two shifts the
// later indices, and settings would then be filled into and read from their neighbours' cells.
enum FieldIndex {
    kListField, kOperationField, kPlacementField, kRowIndexField, kSearchValueField, kSearchTextField, kRowField,
    kColumnField, kSameLineField, kColumnNamesField, kDirectionField, kInsertValueField, kDestinationField,
    kCopyToListField, kCopyToField, kInsertBeforeField, kValueOnlyField, kHeaderField,
};

bool IsOneOf(int32_t operation, std::initializer_list<int32_t> operations)
{
    for (int32_t candidate : operations) {
        if (candidate == operation) {
            return true;
        }
    }
    return false;
}

} // namespace

const ActionDescription ManipulateListAction::sDescription('ATML', "Changes a list.", kFields);

void ManipulateListAction::Init()
{
    mList = ListReference();
    mOperation = kAddRow;
    mPlacement = kTop;
    // Rows and columns start at 1 because the designer counts from one; DesignerIndex turns the
    // typed number into the index the database takes.
    mRow = ValueReference(1.0);
    mColumn = ValueReference(1.0);
    mSortDirection = kLowToHigh;
    mValue = ValueReference(0.0);
    mCopyValueOnly = false;
    mCopyHeaderNames = false;
    mCopyToList = ListReference();
    mCopyToPlacement = kTop;
    mInsertBeforeRow = ValueReference(1.0);
    mValueToFind = ValueReference(0.0);
    // Gives the text search in Run an object to read even if no text is ever set.
    SetTextToFind("");
}

// Null is stored as an empty text, so ApplyFields can pass the cell's pointer straight in.
void ManipulateListAction::SetTextToFind(const char* text)
{
    mTextToFind = StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
}

// A constant has no variable to follow, and owner 0 ties a variable to no object, so both fit
// whichever list is given. Otherwise the owners must be the same: a variable of object 12 fits a
// list of object 12, but not one of object 15, nor a list without a valid owner.
bool ManipulateListAction::CanValBeCopiedToList(const ValueReference& value, const ListReference& list)
{
    const uint64_t owner = value.GetOwnerIdentifier();
    if (value.IsConstant() || owner == 0) {
        return true;
    }
    return list.GetOwner().Valid() && list.GetOwner()->GetValue() == owner;
}

// Builds the cell for Add Row and Copy Variable/Value to Cell. When linking is ruled out, the
// reference is evaluated now and wrapped as a constant: a variable holding 7 gives a cell that
// stays at 7 after the variable changes to 8.
ListItem ManipulateListAction::MakeCell(const ValueReference& value, const ListReference& list) const
{
    ListItem cell;
    if (!mCopyValueOnly && CanValBeCopiedToList(value, list)) {
        cell.value = value;  // a bound variable stays linked, so the cell follows it
    } else {
        cell.value = ValueReference(value.Get(GetPool()));
    }
    return cell;
}

// Decides whether mRow is edited through 'MLIX' or 'MLIR'. It reads mOperation, so that member has
// to be up to date before the call.
bool ManipulateListAction::UsesInsertRow() const
{
    return IsOneOf(mOperation, {kAddRow, kRemoveRow, kCopyRowToList, kCopyListIntoList, kMoveRowToList});
}

// Finds the source row for removing, copying and moving. With five rows, bottom gives max(5, 1) -
// 1 = 4; with none it gives max(0, 1) - 1 = 0, so an empty list yields 0 and not -1. A placement
// outside the enum is treated as a row index.
int32_t ManipulateListAction::SourceRow(const ListDatabase& lists, int32_t row) const
{
    switch (mPlacement) {
    case kTop:
        return 0;
    case kBottom:
        return std::max(lists.GetListRowCount(mList.GetListID()), 1) - 1;
    default:
        return row;
    }
}

void ManipulateListAction::Run()
{
    // A list id of 0 is treated as no list at all: the lookup is skipped and the action ends with
    // the warning below, before a value is read or changed.
    const Handle<ListDatabase> lists =
        mList.GetListID() != 0 ? mList.GetSourceDatabase(GetPool()) : Handle<ListDatabase>();
    if (!lists.Valid()) {
        ReportWarning("** Manipulate Lists action is missing a valid list in object %s, skipped!",
                      GetOwnerObjectName(FindOwnerObject(*this)));
        return;
    }
    const int32_t pool = GetPool();
    const uint64_t list = mList.GetListID();
    const int32_t row = DesignerIndex(mRow.Get(pool));
    const int32_t column = DesignerIndex(mColumn.Get(pool));
    switch (mOperation) {
    case kAddRow:
        // An index of -1 appends, so bottom placement needs no row count. The new row is given
        // this one cell.
        lists->InsertRow(list, MakeCell(mValue, mList), mPlacement == kTop ? 0 : mPlacement == kBottom ? -1 : row);
        break;
    case kRemoveRow:
        lists->RemoveRow(list, SourceRow(*lists, row));
        break;
    case kSortRows:
        // A direction outside the enum sorts nothing instead of falling back to a default, and the
        // column sort below does the same.
        if (mSortDirection == kLowToHigh) {
            lists->SortLowToHigh(list);
        } else if (mSortDirection == kHighToLow) {
            lists->SortHighToLow(list);
        }
        break;
    case kSortColumnsInRow:
        if (mSortDirection == kLowToHigh) {
            lists->SortColumnsLowToHigh(list, row);
        } else if (mSortDirection == kHighToLow) {
            lists->SortColumnsHighToLow(list, row);
        }
        break;
    case kShuffleRows:
        lists->ShuffleRows(list);
        break;
    case kShuffleColumnsInRow:
        lists->ShuffleColumns(list, row);
        break;
    case kRemoveCell:
        lists->RemoveColumn(list, row, column);
        break;
    case kCopyCellToVariable: {
        const ListItem& cell = lists->Get(list, row, column);
        // Text and asset cells have no number to give, so the variable keeps its value and is not
        // set to 0.
        if (cell.kind == ListItem::kNumber) {
            mValue.Set(cell.value.Get(pool), pool);
        }
        break;
    }
    case kCopyValueToCell:
        lists->Set(list, MakeCell(mValue, mList), row, column);
        break;
    case kCountRows:
        mValue.Set(double(lists->GetListRowCount(list)), pool);
        break;
    case kCountColumnsInRow:
        mValue.Set(double(lists->GetRowColumnCount(list, row)), pool);
        break;
    case kDuplicateList: {
        // The copy is asked of the destination's database, which is handed the source database
        // along with the list id, because the two lists may live in different ones.
        const Handle<ListDatabase> target = mCopyToList.GetSourceDatabase(pool);
        if (target.Valid()) {
            target->CopyFromList(mCopyToList.GetListID(), list, lists);
        }
        break;
    }
    case kCopyRowToList:
    case kMoveRowToList:
        CopyRowToList(*lists, row, mOperation == kMoveRowToList);
        break;
    case kClearList:
        lists->ClearList(list);
        break;
    case kCopyListIntoList:
        CopyListIntoList(*lists, row);
        break;
    case kSearchForValue:
        // The search answers with a 0-based row, and adding 1 gives the designer's count: index 4
        // is stored as 5. An answer of -1 would be stored as 0, which is no row's number. The text
        // search below works the same way.
        mValue.Set(double(lists->FindFirstRowWithValue(list, mValueToFind, column) + 1), pool);
        break;
    case kSearchForText:
        mValue.Set(double(lists->FindFirstRowWithString(list, mTextToFind->CString(), column) + 1), pool);
        break;
    default:
        break;
    }
}

// Copies the cells out, inserts a placeholder row in the target, fills it column by column and,
// for a move, deletes the source row last. Source and target may be the same list, which is why
// the order matters. Here mPlacement picks the row to take, while mCopyToPlacement picks where it
// lands.
void ManipulateListAction::CopyRowToList(ListDatabase& lists, int32_t row, bool move)
{
    const Handle<ListDatabase> target = mCopyToList.GetSourceDatabase(GetPool());
    if (!target.Valid()) {
        return;
    }
    const uint64_t list = mList.GetListID();
    const uint64_t targetList = mCopyToList.GetListID();
    int32_t source = SourceRow(lists, row);
    const int32_t cells = lists.GetRowColumnCount(list, source);
    // Leaves before anything is changed if the source row has no cells or the target list does not
    // exist. That way no placeholder is left behind, and a move does not delete a row it could not
    // copy.
    if (cells <= 0 || target->GetList(targetList) == nullptr) {
        return;
    }
    // Taken before the new row goes in: inserting into the same list moves the source row.
    std::vector<ListItem> copied;
    copied.reserve(size_t(cells));
    for (int32_t i = 0; i < cells; ++i) {
        const ListItem& cell = lists.Get(list, source, i);
        ListItem copy;
        if (cell.kind == ListItem::kAsset) {
            copy.kind = ListItem::kAsset;
            copy.text = cell.text;
            copy.asset = cell.asset;
        } else if (cell.kind == ListItem::kText) {
            copy.kind = ListItem::kText;
            copy.text = cell.text;
        } else if (cell.kind == ListItem::kNumber) {
            // Ownership is checked against the target list, where the copy will live. A variable
            // linked in its own object's list becomes its current number when the row goes to
            // another object's list.
            copy.value = !mCopyValueOnly && CanValBeCopiedToList(cell.value, mCopyToList)
                             ? cell.value
                             : ValueReference(cell.value.Get(GetPool()));
        }
        copied.push_back(copy);
    }
    int32_t destination = mCopyToPlacement == kTop      ? 0
                          : mCopyToPlacement == kBottom ? -1
                                                        : DesignerIndex(mInsertBeforeRow.Get(GetPool()));
    // Has to be read before the insert, which changes the count. With three rows, destination 3 is
    // already the new last index and is kept, while 5 lies past the end and is replaced by 4 - 1 =
    // 3 once the row is in.
    const int32_t rowsBefore = target->GetListRowCount(targetList);
    // The zero is a placeholder that the loop below overwrites, since there is at least one cell
    // to copy by now.
    target->InsertRow(targetList, ListItem::Number(0.0), destination);
    if (destination < 0 || destination > rowsBefore) {
        destination = std::max(target->GetListRowCount(targetList), 1) - 1;  // it was appended
    }
    for (int32_t i = 0; i < cells; ++i) {
        target->Set(targetList, copied[size_t(i)], destination, i);
    }
    if (move) {
        // Moving index 3 to 1 within one list pushes the original down to 4, so 4 has to be
        // removed; moving 1 to 3 leaves it at 1. Without the correction the row above the original
        // would be deleted.
        if (target.Get() == &lists && targetList == list && destination <= source) {
            ++source;  // the new row went in above it
        }
        lists.RemoveRow(list, source);
    }
}

// Here the placement refers to the target list: bottom takes the target's own row count, so with
// four rows the new ones start at index 4. Header names follow as a separate step, if wanted and
// if the source has some.
void ManipulateListAction::CopyListIntoList(ListDatabase& lists, int32_t row)
{
    const Handle<ListDatabase> target = mCopyToList.GetSourceDatabase(GetPool());
    if (!target.Valid()) {
        return;
    }
    const uint64_t list = mList.GetListID();
    const uint64_t targetList = mCopyToList.GetListID();
    const int32_t at = mPlacement == kTop ? 0 : mPlacement == kBottom ? target->GetListRowCount(targetList) : row;
    // Inserting a list into itself adds its rows once, as they were before.
    target->InsertFromList(targetList, list, Handle<ListDatabase>(&lists), at);
    if (!mCopyHeaderNames) {
        return;
    }
    int32_t count = 0;
    const char* const* names = lists.GetColumnNameList(list, &count);
    if (names == nullptr || count <= 0) {
        return;
    }
    // Copied out first: the names belong to the source list, which may be the target.
    std::vector<std::string> texts(names, names + count);
    // These point into texts, which therefore has to stay alive and unchanged until
    // SetColumnNameList has been called.
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::string& text : texts) {
        pointers.push_back(text.c_str());
    }
    target->SetColumnNameList(targetList, pointers.data(), count);
}

// Writes the settings whatever the operation is, so those the current operation hides survive a
// save. A negative entry from the base class is passed back with nothing added under it.
int32_t ManipulateListAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& file = *archive;
    ActionArchive::WriteList(file, 'MLLR', entry, mList);
    AddChildValue(file, 'MLOP', entry, mOperation);
    AddChildValue(file, 'MLPL', entry, mPlacement);
    AddChildReference(file, 'MLIX', entry, mRow);
    AddChildReference(file, 'MLIC', entry, mColumn);
    AddChildValue(file, 'MLSD', entry, mSortDirection);
    AddChildReference(file, 'MLVL', entry, mValue);
    AddChildFlag(file, 'MLVO', entry, mCopyValueOnly);
    AddChildFlag(file, 'MLCH', entry, mCopyHeaderNames);
    ActionArchive::WriteList(file, 'MLCL', entry, mCopyToList);
    AddChildValue(file, 'MLCT', entry, mCopyToPlacement);
    AddChildReference(file, 'MLCR', entry, mInsertBeforeRow);
    AddChildReference(file, 'SRCH', entry, mValueToFind);
    const std::string text = mTextToFind.Valid() ? mTextToFind->CString() : "";
    // The size includes the closing NUL: "abc" takes 4 bytes and an empty text takes 1. An empty
    // text thus still has a child, which matters because Deserialize keeps the present text when
    // it finds none.
    file.Add('SRTX', entry, text.c_str(), text.size() + 1, true);
    return entry;
}

void ManipulateListAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& file = *archive;
    const int32_t pool = GetPool();
    // A missing child reads as 0, which means Add Row, top or low to high, depending on the
    // setting.
    const auto readInt = [&](int32_t tag) {
        int32_t value = 0;
        ReadChildValue(file, tag, entry, value);
        return value;
    };
    // Reset before reading so that a list from earlier settings cannot remain; mCopyToList is
    // treated alike below.
    mList = ListReference();
    ActionArchive::ReadList(file, 'MLLR', entry, pool, mList);
    mOperation = readInt('MLOP');
    mPlacement = readInt('MLPL');
    mRow = ReadChildReference(file, 'MLIX', entry, 0.0, pool);
    mColumn = ReadChildReference(file, 'MLIC', entry, 0.0, pool);
    mSortDirection = readInt('MLSD');
    mValue = ReadChildReference(file, 'MLVL', entry, 0.0, pool);
    mCopyValueOnly = ReadChildFlag(file, 'MLVO', entry, false);
    mCopyHeaderNames = ReadChildFlag(file, 'MLCH', entry, false);
    mCopyToList = ListReference();
    ActionArchive::ReadList(file, 'MLCL', entry, pool, mCopyToList);
    mCopyToPlacement = readInt('MLCT');
    mInsertBeforeRow = ReadChildReference(file, 'MLCR', entry, 0.0, pool);
    mValueToFind = ReadChildReference(file, 'SRCH', entry, 0.0, pool);
    const int32_t text = file.FindChildIDByType('SRTX', entry);
    if (text >= 0) {
        SetTextToFind(GetArchiveText(file, text).c_str());
    }
}

Handle<StringObject> ManipulateListAction::GetSummary()
{
    const char* operation =
        mOperation >= 0 && mOperation < kOperationCount ? sManipulationFunctionNames[mOperation] : "????";
    const Handle<ListDatabase> lists = mList.GetSourceDatabase(GetPool());
    const char* name = lists.Valid() ? lists->GetListName(mList.GetListID()) : nullptr;
    return FormatSummary("%s for list %s", operation, name != nullptr ? name : "????");
}

void ManipulateListAction::FillFields(FieldInstance* cells)
{
    mList.InitFieldInstance(cells[kListField], kFields[kListField]);
    cells[kOperationField].value.intValue = mOperation;
    cells[kPlacementField].value.intValue = mPlacement;
    const int32_t rowField = UsesInsertRow() ? kRowIndexField : kRowField;
    mRow.InitFieldInstance(cells[rowField], kFields[rowField]);
    mValueToFind.InitFieldInstance(cells[kSearchValueField], kFields[kSearchValueField]);
    cells[kSearchTextField].value.text = mTextToFind.Valid() ? mTextToFind->CString() : "";
    mColumn.InitFieldInstance(cells[kColumnField], kFields[kColumnField]);

    FieldInstance& names = cells[kColumnNamesField];
    const Handle<ListDatabase> lists = mList.GetSourceDatabase(GetPool());
    int32_t count = 0;
    const char* const* options = lists.Valid() ? lists->GetColumnNameList(mList.GetListID(), &count) : nullptr;
    names.dynamicOptions = options;
    // The size is in bytes, not entries: three names take 24 bytes with 8-byte pointers. The cell
    // borrows the database's own array, so nothing is copied here.
    names.dynamicOptionsSize = options != nullptr ? count * int32_t(sizeof(const char*)) : 0;
    // The name list is a second view of mColumn, counted from zero: column 3 selects entry 2. A
    // column bound to a variable has no fixed name, so -1 selects nothing.
    names.value.intValue = mColumn.IsConstant() ? DesignerIndex(mColumn.Get(GetPool())) : -1;

    cells[kDirectionField].value.intValue = mSortDirection;
    const int32_t valueField = IsOneOf(mOperation, {kAddRow, kCopyValueToCell}) ? kInsertValueField : kDestinationField;
    mValue.InitFieldInstance(cells[valueField], kFields[valueField]);
    mCopyToList.InitFieldInstance(cells[kCopyToListField], kFields[kCopyToListField]);
    cells[kCopyToField].value.intValue = mCopyToPlacement;
    mInsertBeforeRow.InitFieldInstance(cells[kInsertBeforeField], kFields[kInsertBeforeField]);
    cells[kValueOnlyField].value.boolValue = mCopyValueOnly ? 1 : 0;
    cells[kHeaderField].value.boolValue = mCopyHeaderNames ? 1 : 0;
}

void ManipulateListAction::ApplyFields(const FieldInstance* cells)
{
    const int32_t pool = GetPool();
    mList.UpdateByFieldInstance(cells[kListField], kFields[kListField], pool);
    // Taken before the row and the value, because the operation decides which of their two cells
    // is read. With the old operation still in place, they could come from cells that belong to
    // other operations.
    mOperation = cells[kOperationField].value.intValue;
    mPlacement = cells[kPlacementField].value.intValue;
    const int32_t rowField = UsesInsertRow() ? kRowIndexField : kRowField;
    mRow.UpdateByFieldInstance(cells[rowField], kFields[rowField], pool);
    mValueToFind.UpdateByFieldInstance(cells[kSearchValueField], kFields[kSearchValueField], pool);
    SetTextToFind(cells[kSearchTextField].value.text);
    mColumn.UpdateByFieldInstance(cells[kColumnField], kFields[kColumnField], pool);
    const FieldInstance& names = cells[kColumnNamesField];
    // Comes after the number cell so that a name picked from the list wins over a typed number. An
    // untouched list is ignored, since it holds just the earlier column. Entry 2 becomes column 3,
    // the reverse of FillFields.
    if (names.modified != 0 && names.value.intValue >= 0) {
        mColumn = ValueReference(double(names.value.intValue) + 1.0);
    }
    mSortDirection = cells[kDirectionField].value.intValue;
    const int32_t valueField = IsOneOf(mOperation, {kAddRow, kCopyValueToCell}) ? kInsertValueField : kDestinationField;
    mValue.UpdateByFieldInstance(cells[valueField], kFields[valueField], pool);
    mCopyToList.UpdateByFieldInstance(cells[kCopyToListField], kFields[kCopyToListField], pool);
    mCopyToPlacement = cells[kCopyToField].value.intValue;
    mInsertBeforeRow.UpdateByFieldInstance(cells[kInsertBeforeField], kFields[kInsertBeforeField], pool);
    mCopyValueOnly = cells[kValueOnlyField].value.boolValue != 0;
    mCopyHeaderNames = cells[kHeaderField].value.boolValue != 0;
    // Switches the flag on for a variable the list cannot link to, so the checkbox agrees with
    // what MakeCell does in that case. This has to follow the line that reads the checkbox, which
    // would otherwise undo it.
    if (mOperation == kCopyValueToCell && !CanValBeCopiedToList(mValue, mList)) {
        mCopyValueOnly = true;
    }
}

} // namespace KS
