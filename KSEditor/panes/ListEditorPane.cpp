/*
 * Shows one list as a window with an editable table: rows can be added, removed and dragged to a
 * new place, columns added and renamed, and cells edited as numbers, texts or variables. The
 * list's contents are reached through functions that take its id, source and owner, and are read
 * again each frame rather than copied. UpdatePane draws the header and the visible rows, a cell
 * passes its finished edit to WriteCell, and a dropped row is moved after the rows are drawn. Cell
 * and header rectangles stay available to FindCell and FindHeader until the next UpdatePane.
 */
#include "panes/ListEditorPane.h"

#include <algorithm>
#include <vector>

#include "api/ListCommands.h"
#include "core/CLocaleNumber.h"
#include "shell/EditorUI.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/VariableField.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

// The step between two editors, and also the place of the first one.
constexpr float kCascadeX = 50.0f;
constexpr float kCascadeY = 75.0f;
// Half the height of a drop band: it reaches this far to both sides of a row's edge.
constexpr float kBand = 16.0f;

// Collects the list editors among the popup panes, in the order the panes are held, which Place
// relies on. Empty when there is no editor UI.
std::vector<ListEditorPane*> OpenEditors()
{
    std::vector<ListEditorPane*> editors;
    if (EditorUI* editor = WidgetServices::GetEditorUI()) {
        for (Pane* pane : editor->GetPopupPanes()) {
            if (pane->GetIdentifier() == ListEditorPane::kIdentifier) {
                if (auto* list = dynamic_cast<ListEditorPane*>(pane)) {
                    editors.push_back(list);
                }
            }
        }
    }
    return editors;
}

bool SameValue(const VariableField::StringNumberData& a, const VariableField::StringNumberData& b)
{
    return a.kind == b.kind && a.number == b.number && a.text == b.text && a.variableID == b.variableID &&
           a.owner == b.owner;
}

// True when the parse uses up the whole text, so fractions pass too: "-1.5" is accepted, "12
// apples" and the empty text are not.
bool IsWholeNumber(const std::string& text)
{
    char* end = nullptr;
    CLocaleNumber::ParseFloat(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

std::string MakeTitle(uint64_t list, int source, uint64_t owner)
{
    const char* name = GetListName(list, source, owner);
    // Two editors of same-named lists are two windows: the id after "###" is the list's.
    return "List Editor -  " + std::string(name != nullptr ? name : "") + "###LSTE" + std::to_string(list) + "_" +
           std::to_string(source) + "_" + std::to_string(owner);
}

} // namespace

// Pane is given a pointer into the title held by OwnedTitle, so OwnedTitle has to stand before
// Pane in the class's list of bases, as bases are initialised in that order.
ListEditorPane::ListEditorPane(uint64_t list, int source, uint64_t owner)
    : OwnedTitle{MakeTitle(list, source, owner)}, Pane(text.c_str(), kIdentifier, true), mList(list), mSource(source),
      mOwner(owner)
{
}

// Returns null when no open editor matches all three keys; if several did, the last would win.
ListEditorPane* ListEditorPane::FindListEditorPane(uint64_t list, int source, uint64_t owner)
{
    ListEditorPane* found = nullptr;
    for (ListEditorPane* pane : OpenEditors()) {
        if (pane->mList == list && pane->mSource == source && pane->mOwner == owner) {
            found = pane;
        }
    }
    return found;
}

// Asks for a new cascade position, which the next BeginPane works out.
void ListEditorPane::Refresh()
{
    mPlace = true;
    Pane::Refresh();
}

// Puts the window one step right of and below the last but one open editor, which is the previous
// one when this pane is last in the list. With the first at 50, 75 the second goes to 100, 150. A
// window that would pass the bottom edge starts again at the top, and one that would pass the
// right edge goes to the corner.
void ListEditorPane::Place()
{
    const std::vector<ListEditorPane*> editors = OpenEditors();
    ImVec2 position(kCascadeX, kCascadeY);
    if (editors.size() >= 2) {
        const ImVec2 previous = editors[editors.size() - 2]->mPlacement;
        position = ImVec2(previous.x + kCascadeX, previous.y + kCascadeY);
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (position.y + kSize > display.y) {
        position.y = 0.0f;
    }
    if (position.x + kSize > display.x) {
        position = ImVec2(0.0f, 0.0f);
    }
    mPlacement = position;
}

void ListEditorPane::BeginPane(const EditorUIFrameParameters&)
{
    if (mPlace) {
        Place();
    }
    // The condition lets the position count just when the window first appears, so later frames
    // leave a window the user has moved where it is.
    ImGui::SetNextWindowPos(mPlace ? mPlacement : ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kSize, kSize), ImGuiWindowFlags_NoSavedSettings);
    if (mFirstShow) {
        // A new editor comes to the front, also as a tab of the dock space.
        detail::ShowOpenPane(*this);
        mFirstShow = false;
    }
}

// Column -1 is the index cell and kRowActions the remove button. A cell not drawn in the last
// update gives an empty rectangle.
ImRect ListEditorPane::FindCell(int row, int column) const
{
    for (const DrawnCell& cell : mDrawnCells) {
        if (cell.row == row && cell.column == column) {
            return cell.rect;
        }
    }
    return ImRect();
}

ImRect ListEditorPane::FindHeader(int column) const
{
    // A negative column becomes a huge size_t and so gives the empty rectangle too.
    return size_t(column) < mHeaders.size() ? mHeaders[size_t(column)] : ImRect();
}

void ListEditorPane::UpdatePane(EditorUIFrameParameters&)
{
    mDragDrop.hasTarget = false;
    mDragDrop.delivered = false;
    mDrawnCells.clear();
    mHeaders.clear();
    // Counted before the buttons, so a row added below shows up in the next frame.
    const int rows = GetListRowCount(mList, mSource, mOwner);
    const int allColumns = GetListMaxColumnCount(mList, mSource, mOwner);
    const int columns = std::min(allColumns, kMaxShownColumns);
    const char* name = GetListName(mList, mSource, mOwner);
    mListName = name != nullptr ? name : "";
    if (ImGui::Button("Add Row##AddNewBtn")) {
        ListInsertRow(-1, mList, mSource, mOwner, 0.0);
    }
    ImGui::SameLine();
    if (ImGui::Button("Add Column")) {
        ListInsertColumnToAllRows(mList, mSource, mOwner);
    }
    ImGui::SameLine();
    if (ImGui::Button("Delete List")) {
        RemoveList(mList, mSource, mOwner);
        SetOpen(false);
    }
    if (allColumns > columns) {
        ImGui::BeginDisabled();
        ImGui::Text("%d more columns are not shown", allColumns - columns);
        ImGui::EndDisabled();
    }
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable | ImGuiTableFlags_Hideable |
                                  ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuterH | ImGuiTableFlags_BordersV |
                                  ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;
    // The column count is part of the table's id, so a list of 3 columns uses "table_scrollx0_5"
    // and gets a new table once a column is added. When BeginTable returns false, EndTable must
    // not be called.
    if (!ImGui::BeginTable(FieldId("table_scrollx%d_%d", 0, columns + 2), columns + 2, flags)) {
        mPlace = false;
        return;
    }
    mTableColumns = columns + 2;
    ImGui::TableSetupScrollFreeze(1, 1);
    DrawHeader(columns);
    ImGuiListClipper clipper;
    clipper.Begin(rows);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            DrawRow(row, columns);
            DrawDropTargets(row, row == rows - 1);
        }
    }
    mDragDrop.RenderHighlight();
    int from = 0;
    // The move waits until the rows are drawn, so the order doesn't change under the loop. The
    // target index is the gap's number, from 0 to the row count.
    if (mDragDrop.delivered && DroppedRow(rows, from)) {
        ListMoveRow(from, mDragDrop.target.index, mList, mSource, mOwner);
    }
    mDragDrop.delivered = false;
    ImGui::EndTable();
    mPlace = false;
}

// Table column 0 is the index, 1 to columns are the list's own, so list column k - 1 stands at k,
// and the last holds the row actions. A column without a name is shown by its number.
void ListEditorPane::DrawHeader(int columns)
{
    ImGui::TableSetupColumn("Index", ImGuiTableColumnFlags_NoHide);
    for (int column = 0; column < columns; ++column) {
        const char* header = GetListColumnName(column, mList, mSource, mOwner);
        const std::string number = std::to_string(column + 1);
        ImGui::TableSetupColumn(header != nullptr && header[0] != '\0' ? header : number.c_str());
    }
    ImGui::TableSetupColumn("Row Actions");
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
    ImGui::TableSetColumnIndex(0);
    ImGui::TableHeader(ImGui::TableGetColumnName(0));
    for (int k = 1; k <= columns + 1; ++k) {
        // False for a column that is hidden or scrolled out of view.
        if (!ImGui::TableSetColumnIndex(k)) {
            continue;
        }
        ImGui::PushID(k);
        const char* shown = ImGui::TableGetColumnName(k);
        // mEditingColumn counts table columns; -1 matches none, so no header is being edited.
        if (k == mEditingColumn) {
            ImGui::SetNextItemWidth(-FLT_MIN);
            if (EditField::TextInput("##column", EditField::kOnCommit, mHeaderText)) {
                SetListColumnName(k - 1, mHeaderText.c_str(), mList, mSource, mOwner);
                mEditingColumn = -1;
            }
        } else {
            ImGui::TableHeader(shown);
            if (ImGui::IsItemClicked() && k <= columns) {
                mEditingColumn = k;
                mHeaderText = shown;
            }
        }
        if (k <= columns) {
            // Growing to k leaves empty rectangles for columns skipped above, so a header's index
            // stays its list column: if column 0 is out of view, the header at k = 2 still lands
            // at index 1.
            mHeaders.resize(size_t(k));
            mHeaders.back() = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        }
        ImGui::PopID();
    }
}

void ListEditorPane::DrawRow(int row, int columns)
{
    ImGui::TableNextRow();
    // Rows may differ in length: one with 2 entries in a table of 4 columns leaves the last two
    // cells blank.
    const int count = std::min(GetListColumnCount(row, mList, mSource, mOwner), columns);
    ImGui::TableSetColumnIndex(0);
    ImGui::PushID(row);
    ImGui::Text("    %d    ", row + 1);
    mDrawnCells.push_back({row, -1, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
    // Source and owner travel with the row index and the list id, and DroppedRow compares them to
    // recognise its own list.
    mDragDrop.source.extraNumber = mSource;
    mDragDrop.source.extraId = mOwner;
    mDragDrop.DropSource("", row, DragPayloads::kRowReference, 0, mList, "",
                         WidgetServices::GetEditorUI() != nullptr
                             ? WidgetServices::GetEditorUI()->FormatTemporary("Row %d", row + 1)
                             : "");
    for (int column = 0; column < count; ++column) {
        if (ImGui::TableSetColumnIndex(column + 1)) {
            DrawCell(row, column);
        }
    }
    if (ImGui::TableSetColumnIndex(columns + 1)) {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.5f);
        if (SimpleWidgets::RemoveButton(FieldId("X_dellist%d", row), false)) {
            RemoveRow(row, mList, mSource, mOwner);
        }
        mDrawnCells.push_back({row, kRowActions, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
    }
    ImGui::PopID();
}

// Reads the entry into the field's form, where kind 0 is a variable, 1 a number and 2 a text,
// draws the field and writes back when an edit ends with a different value.
void ListEditorPane::DrawCell(int row, int column)
{
    VariableField::StringNumberData value;
    switch (GetListEntryType(row, column, mList, mSource, mOwner)) {
    case kListEntryVariable: {
        const ::VariableRecord variable = GetListEntryVariable(row, column, mList, mSource, mOwner);
        value.kind = 0;
        value.variableID = variable.id;
        value.owner = variable.ownerIdentifier;
        value.text = variable.name != nullptr ? variable.name : "";
        break;
    }
    case kListEntryText:
        value.kind = 2;
        value.text = GetListEntryString(row, column, mList, mSource, mOwner);
        break;
    default:
        value.kind = 1;
        value.number = float(GetListEntryValue(row, column, mList, mSource, mOwner));
        break;
    }
    // The stride of kMaxShownColumns + 2 is larger than column + 1 can get, so no two cells share
    // a fieldIndex.
    VariableField::Context context;
    context.objectID = mOwner;
    // From row and column, so a field keeps its identity while rows scroll.
    context.fieldIndex = row * (kMaxShownColumns + 2) + column + 1;
    const FieldId tag("cell_%d_%d", row, column + 1);
    context.rowTag = tag;
    context.kind = 2;
    EditorUI* editor = WidgetServices::GetEditorUI();
    const char* dragText =
        editor != nullptr ? editor->FormatTemporary("list:%s[%d][%d]", mListName.c_str(), row + 1, column + 1) : "";
    ImGui::SetNextItemWidth(-FLT_MIN);
    // Kept for comparing after the field ran. Both sides hold the number as a float, so an edit
    // that ends without a change leaves the list's double at full precision.
    const VariableField::StringNumberData read = value;
    const FieldEditResult result = VariableField::StringNumberField("", value, context, false, dragText);
    mDrawnCells.push_back({row, column, ImGui::TableGetCellBgRect(ImGui::GetCurrentTable(), column + 1)});
    if (result == FIELD_EDIT_CHANGED) {
        // Written once, when the edit ends: the keys of one edit are one step, and a
        // name typed on its way to a variable's is never a text of the list.
        mTyped = {row, column, value};
        return;
    }
    if (result == FIELD_EDIT_NONE) {
        return;
    }
    // A pending value belongs to one cell, so an edit ending elsewhere doesn't use it up. If the
    // field itself returns something new, that wins over the pending value.
    if (mTyped.row == row && mTyped.column == column) {
        // The field shows the typed value no more once its edit ends: the cell still holds the old one.
        if (SameValue(value, read)) {
            value = mTyped.value;
        }
        mTyped = TypedValue();
    }
    if (!SameValue(value, read)) {
        WriteCell(row, column, value);
    }
}

void ListEditorPane::WriteCell(int row, int column, const VariableField::StringNumberData& value)
{
    switch (value.kind) {
    case 0: {
        ::VariableRecord variable{};
        // Id and owner identify the variable here; the other members stay zero.
        variable.id = value.variableID;
        variable.ownerIdentifier = value.owner;
        SetListEntryVariable(row, column, mList, mSource, mOwner, variable);
        break;
    }
    case 2:
        // The field gives a typed number past a float's range as text: not a value a list can hold.
        if (!IsWholeNumber(value.text)) {
            SetListEntryString(row, column, value.text.c_str(), mList, mSource, mOwner);
        }
        break;
    default:
        // The number went through a float, so a typed 0.1 is stored as about 0.100000001.
        SetListEntryValue(row, column, mList, mSource, mOwner, double(value.number));
        break;
    }
}

// Each row offers a band around its top edge, meaning "insert before this row", and the last row
// one more around its bottom edge. Five rows thus give the targets 0 to 5. For a last cell from y
// 100 to 130 the bands are 84 to 116 and 114 to 146.
void ListEditorPane::DrawDropTargets(int row, bool last)
{
    ImGuiTable* table = ImGui::GetCurrentTable();
    const ImRect cell = ImGui::TableGetCellBgRect(table, 0);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect clip = window->ClipRect;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // The clip rectangle is narrowed to the index cell while the targets are set up. It and the
    // cursor are put back afterwards, or the next row would be laid out and clipped wrongly.
    window->ClipRect = cell;
    const char* type = DragPayloads::kRowReference;
    mDragDrop.DropTarget(ImVec2(cell.Min.x, cell.Min.y - kBand), ImVec2(cell.Max.x, cell.Min.y + kBand), 1.0f, 1.0f,
                         "", row, type);
    if (last) {
        mDragDrop.DropTarget(ImVec2(cell.Min.x, cell.Max.y - kBand), ImVec2(cell.Max.x, cell.Max.y + kBand), 1.0f,
                             1.0f, "", row + 1, type);
    }
    window->ClipRect = clip;
    ImGui::SetCursorScreenPos(cursor);
}

// Accepts a payload from this same list, source and owner whose index is still within the row
// count, so rows don't move between lists. On false, row is left untouched.
bool ListEditorPane::DroppedRow(int rowCount, int& row) const
{
    DragDrop::DragDropData dragged;
    if (!DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), dragged) || dragged.id != mList ||
        dragged.extraNumber != mSource || dragged.extraId != mOwner || dragged.index < 0 || dragged.index >= rowCount) {
        return false;
    }
    row = dragged.index;
    return true;
}

} // namespace KS
