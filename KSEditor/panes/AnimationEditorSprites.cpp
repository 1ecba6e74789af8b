// The Sprites tab's tools panel, canvas tools and cell edits of AnimationEditorPane.

#include "panes/AnimationEditorPane.h"

#include "shell/EditorUI.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

#include <imgui_internal.h>

#include <algorithm>

namespace KS {

namespace {

constexpr float kPanelWidth = 64.0f;
constexpr float kPanelMargin = 8.0f;
// One point wider and taller than the 27 by 22 step between the buttons in DrawSpriteTools, so
// neighbours overlap by a point and their borders fall on one shared line. Change the size and the
// step together.
const ImVec2 kToolButton(28.0f, 23.0f);
constexpr float kActionButtonWidth = 56.0f;
constexpr const char* kCutMethods[] = {"Automatic", "Fixed Size"};

// Ctrl or Super counts as the "add to selection" key. Shift is left out because the callers test
// it themselves and give it a different meaning in the library.
bool ModifierHeld() {
    const ImGuiIO& io = ImGui::GetIO();
    return io.KeyCtrl || io.KeySuper;
}

} // namespace

void AnimationEditorPane::DrawSpriteTools() {
    const float fh = ImGui::GetFrameHeight();
    // Must match the rows laid out below: 4 top padding, 49 down to the first action button, gaps
    // of 2, 4 and 12, and 4 at the bottom make 75, plus four buttons of one frame height. A new
    // row or gap has to be added here too.
    const float height = 4.0f * fh + 75.0f;
    // The panel sits in the canvas's lower left corner. On a canvas too short for it the offset
    // stops at 0, so the panel keeps its top in view and runs over the bottom edge instead.
    const ImVec2 corner(mCanvas.origin.x + kPanelMargin,
                        mCanvas.origin.y + std::max(mCanvas.size.y - height - kPanelMargin, 0.0f));
    const ImVec2 end(corner.x + kPanelWidth, corner.y + height);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(corner, end, IM_COL32(255, 255, 255, 235), 4.0f);
    drawList->AddRect(corner, end, ImGui::GetColorU32(ImGuiCol_Border), 4.0f, 0, 1.0f);
    // A test of the rectangle, not of the widgets, so it also holds over the padding and the gaps
    // between buttons.
    mOverToolsPanel = ImGui::IsMouseHoveringRect(corner, end);

    // The panel is white in either theme: its icons and labels are dark.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(20, 20, 20, 255));
    const ImVec2 p(corner.x + 4.0f, corner.y + 4.0f);
    DrawToolButton("\xef\x89\x85", "##_toolSelect", kSelectTool, p);             // U+F245 pointer
    DrawToolButton("\xef\x89\x96", "##_toolDrag", kPanTool, ImVec2(p.x + 27.0f, p.y)); // U+F256 hand
    DrawToolButton("\xef\x83\x84", "##_toolSplit", kSplitTool, ImVec2(p.x, p.y + 22.0f)); // U+F0C4 scissors
    // U+F040 pencil: the icon font has no U+F303.
    DrawToolButton("\xef\x81\x80", "##_toolDraw", kDrawTool, ImVec2(p.x + 27.0f, p.y + 22.0f));

    // Read once, before Merge can change the selection, so Merge and Shrink share one enabled
    // state for the whole frame.
    const bool none = mCells.selection.empty();
    float y = p.y + 49.0f;
    ImGui::SetCursorScreenPos(ImVec2(p.x, y));
    ImGui::BeginDisabled(none);
    if (SimpleWidgets::Button("Merge", ImVec2(kActionButtonWidth, fh))) {
        OpenUndo("Merge Sprites");
        mCells.MergeSelection();
        MarkCellsDirty();
    }
    y += fh + 2.0f;
    ImGui::SetCursorScreenPos(ImVec2(p.x, y));
    if (SimpleWidgets::Button("Shrink", ImVec2(kActionButtonWidth, fh))) {
        OpenUndo("Shrink Sprites");
        // Cells are changed in place, none added or removed, so the selected indices keep pointing
        // at the same cells.
        for (int index : mCells.selection)
            if (index >= 0 && size_t(index) < mCells.cells.size())
                mSheet.ShrinkCellToContent(mCells.cells[size_t(index)]);
        MarkCellsDirty();
    }
    ImGui::EndDisabled();
    y += fh + 4.0f;
    ImGui::SetCursorScreenPos(ImVec2(p.x, y));
    if (SimpleWidgets::Button("Cut...", ImVec2(kActionButtonWidth, fh)))
        ShowCutSpritesDialog();
    y += fh + 12.0f;
    ImGui::SetCursorScreenPos(ImVec2(p.x, y));
    if (SimpleWidgets::Button("Clear", ImVec2(kActionButtonWidth, fh))) {
        OpenUndo("Clear Sprites");
        mCells.cells.clear();
        // The selection holds indices into the list just emptied, so it has to go with it.
        mCells.DeselectAll();
        MarkCellsDirty();
    }
    ImGui::PopStyleColor();
}

// Clicking the tool already active assigns it again rather than switching it off, so one tool is
// always chosen.
void AnimationEditorPane::DrawToolButton(const char* icon, const char* id, Tool tool, const ImVec2& at) {
    ImGui::SetCursorScreenPos(at);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32_BLACK);
    if (SimpleWidgets::IconToggleButton(icon, id, kToolButton, mTool == tool))
        mTool = tool;
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// Takes a screen position and returns an index into mCells.cells, or -1 over no cell. Where cells
// overlap, the one earliest in the list wins.
int AnimationEditorPane::GetCellIndexFromPoint(const ImVec2& screen) const {
    const ImVec2 sheet = mCanvas.ScreenToCanvas(screen);
    for (size_t i = 0; i < mCells.cells.size(); ++i)
        if (mCells.cells[i].ContainsPoint(sheet))
            return int(i);
    return -1;
}

void AnimationEditorPane::UpdateSelection() {
    // Hover flags start afresh on each call, while scroll requests are only resized and so survive
    // until they are used. Both must match the cell count before the indexing below.
    mCanvasHovered.assign(mCells.cells.size(), false);
    mScrollIntoView.resize(mCells.cells.size(), false);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (mCanvas.active && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        const int cell = GetCellIndexFromPoint(mouse);
        if (cell >= 0) {
            if (!ModifierHeld() && !ImGui::GetIO().KeyShift)
                mCells.DeselectAll();
            mCells.ToggleCellSelection(cell);
            mCells.anchor = cell;
            mScrollIntoView[size_t(cell)] = true;
        } else {
            // A click beside the cells clears the selection even with a modifier held.
            mCells.DeselectAll();
        }
    }
    if (mCanvas.hovered) {
        const int cell = GetCellIndexFromPoint(mouse);
        if (cell >= 0)
            mCanvasHovered[size_t(cell)] = true;
    }
    // True only in the frame a drag ends. The rectangle replaces the selection, including whatever
    // the initial press had toggled.
    if (mCanvas.wasDragging && !mCanvas.dragging) {
        mCells.DeselectAll();
        const ImVec2 a = mCanvas.ScreenToCanvas(mCanvas.dragStart), b = mCanvas.ScreenToCanvas(mCanvas.dragEnd);
        // The drag can run in any direction, so the corners are sorted per axis: from (40, 10) to
        // (12, 30) gives (12, 10) to (40, 30).
        mCells.SelectInArea(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)), ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)));
        for (int index : mCells.selection)
            mScrollIntoView[size_t(index)] = true;
    }
}

void AnimationEditorPane::UpdateDragMode() {
    // MouseDelta covers one frame, so it is added up. ImGui reports a drag only past its
    // threshold, which keeps a plain click from moving the sheet.
    if (mCanvas.active && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        mCanvas.pan.x += ImGui::GetIO().MouseDelta.x;
        mCanvas.pan.y += ImGui::GetIO().MouseDelta.y;
    }
}

void AnimationEditorPane::UpdateSplittingMode() {
    if (!mCanvas.hovered)
        return;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int index = GetCellIndexFromPoint(mouse);
    if (index < 0)
        return;
    const bool horizontal = ImGui::GetIO().KeyShift;
    const ImVec2 point = mCanvas.ScreenToCanvas(mouse);
    ImImageSpriteCell first, second;
    // The two halves go into locals to be outlined under the pointer; the list itself changes only
    // on a click, through SplitCellAt.
    if (!mCells.cells[size_t(index)].SplitCell(point, horizontal, first, second))
        return;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (const ImImageSpriteCell& part : {first, second})
        drawList->AddRect(mCanvas.CanvasToScreen(ImVec2(float(part.x), float(part.y))),
                          mCanvas.CanvasToScreen(ImVec2(float(part.x + part.width), float(part.y + part.height))),
                          IM_COL32_WHITE, 0.0f, 0, 1.0f);
    if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        return;
    OpenUndo("Split Sprite");
    if (mCells.SplitCellAt(point, horizontal))
        MarkCellsDirty();
    // One click uses the tool up: another split needs the scissors picked again.
    mTool = kSelectTool;
}

void AnimationEditorPane::UpdateDrawingMode() {
    if (!mCanvas.wasDragging || mCanvas.dragging)
        return;
    const ImVec2 a = mCanvas.ScreenToCanvas(mCanvas.dragStart), b = mCanvas.ScreenToCanvas(mCanvas.dragEnd);
    // Below 2 by 2 nothing is drawn; the check is the selection's own.
    SpriteCellSelection trial;
    if (!trial.DrawCell(a, b, mSheet.GetWidth(), mSheet.GetHeight()))
        return;
    OpenUndo("Draw Sprite");
    mCells.DrawCell(a, b, mSheet.GetWidth(), mSheet.GetHeight());
    MarkCellsDirty();
}

void AnimationEditorPane::DeleteSelectedCells() {
    OpenUndo("Delete Sprites");
    mCells.DeleteSelectedCells();
    MarkCellsDirty();
}

void AnimationEditorPane::ClickCellSelection(int cell, bool fromLibrary) {
    const bool shift = ImGui::GetIO().KeyShift;
    // The anchor is put back after the range is selected, so successive Shift clicks pivot on the
    // same cell: with anchor 3, clicking 7 and then 5 leaves the range between 3 and 5.
    if (fromLibrary && shift && mCells.anchor >= 0) {
        const int anchor = mCells.anchor;
        mCells.DeselectAll();
        mCells.SelectCellRange(anchor, cell);
        mCells.anchor = anchor;
        return;
    }
    // On the canvas Shift adds like Ctrl. In the library, Shift without an anchor acts as a plain
    // click.
    if (!ModifierHeld() && (fromLibrary || !shift))
        mCells.DeselectAll();
    mCells.ToggleCellSelection(cell);
    mCells.anchor = cell;
}

void AnimationEditorPane::ShowCutSpritesDialog() {
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr)
        return;
    // The captured pointer is only compared until the lookup by object returns the same pane; it
    // is not dereferenced before that.
    editor->ShowModalDialog("Cut Sprites", "Cut", [objectID = mObjectID, self = this](const ModalDialog::ReturnValues& answer) {
        // A pane closed since leaves no answer to take.
        if (FindEditorPane(objectID) == self)
            self->CutSpritesDialogClosed(answer);
    });
    ModalDialog& dialog = editor->GetModalDialog();
    dialog.AddButton("Cancel");
    dialog.SetContent(&AnimationEditorPane::DrawCutSpritesContent, this);
    dialog.SetSize(500.0f, 210.0f);
}

// Static, with the pane passed as data, to fit the dialog's content callback. The fields edit the
// pane's members directly, so the choices remain after Cancel.
void AnimationEditorPane::DrawCutSpritesContent(void* data) {
    auto* pane = static_cast<AnimationEditorPane*>(data);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Method:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    int method = std::clamp(pane->mCutMethod, 0, 1);
    if (SimpleWidgets::EditableModernCombo("##_cutMethod", kCutMethods[method], &method, kCutMethods, 2, -1, false))
        pane->mCutMethod = method;
    ImGui::BeginDisabled(pane->mCutMethod != 1);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Width:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    // Typed values below 1 become 1. The step of 0 hides ImGui's plus and minus buttons.
    if (ImGui::InputInt("##_cutWidth", &pane->mFixedCutSize[0], 0))
        pane->mFixedCutSize[0] = std::max(pane->mFixedCutSize[0], 1);
    ImGui::SameLine();
    ImGui::TextUnformatted("Height:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    if (ImGui::InputInt("##_cutHeight", &pane->mFixedCutSize[1], 0))
        pane->mFixedCutSize[1] = std::max(pane->mFixedCutSize[1], 1);
    ImGui::EndDisabled();
}

void AnimationEditorPane::CutSpritesDialogClosed(const ModalDialog::ReturnValues& answer) {
    // Button 0 is the go-ahead; any other answer leaves the cells as they were.
    if (answer.button != 0)
        return;
    OpenUndo("Cut Sprites");
    if (mCutMethod == 1) {
        // When the uniform cut fails, the present cells and selection stay untouched.
        if (!mSheet.GenerateCellInformationUniform(mFixedCutSize[0], mFixedCutSize[1]))
            return;
    } else {
        mSheet.GenerateCellInformation();
    }
    mCells.cells = mSheet.GetCells();
    mCells.SortCellsInSheetOrder();
    // The whole list was replaced and sorted, so earlier indices would now name other cells.
    mCells.DeselectAll();
    MarkCellsDirty();
    AbsorbOwnEdits();
}

} // namespace KS
