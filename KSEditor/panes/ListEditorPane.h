#pragma once

#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panes/OwnedTitle.h"
#include "shell/Pane.h"
#include "widgets/DragDrop.h"
#include "widgets/VariableField.h"

namespace KS {

// The cells of one list as a table: a row per list row, a column per list
// column under its editable name, a number, text or variable editor per
// cell, rows reordered by dragging their numbers. The list is addressed by
// (list id, source, owner) and read from the list commands every frame;
// only the rows on screen are read and drawn. One editor per list, opened
// from the Lists pane and owned by the shell's popup panes.
class ListEditorPane : private detail::OwnedTitle, public Pane {
public:
    static constexpr uint32_t kIdentifier = 0x4C535445; // 'LSTE'
    // ImGui's tables take 64 columns: the index, this many data columns and the row actions.
    static constexpr int kMaxShownColumns = 62;
    static constexpr float kSize = 512.0f;

    ListEditorPane(uint64_t list, int source, uint64_t owner);

    // The open editor of that list; null for none.
    static ListEditorPane* FindListEditorPane(uint64_t list, int source, uint64_t owner);

    void Refresh() override;
    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    uint64_t GetList() const { return mList; }
    const ImVec2& GetPlacement() const { return mPlacement; }
    // The window's title as shown: what comes before "###".
    std::string GetShownTitle() const { return text.substr(0, text.find("###")); }
    // Where a cell was drawn last frame, for tests: column -1 is the row's number, the list's
    // columns count from 0, kRowActions its remove button; an empty rectangle when it was not.
    static constexpr int kRowActions = 1 << 20;
    ImRect FindCell(int row, int column) const;
    // A header as drawn last frame; list columns from 0.
    ImRect FindHeader(int column) const;
    int GetEditingColumn() const { return mEditingColumn; }
    // Table columns drawn last frame, the index and row actions included.
    int GetTableColumnCount() const { return mTableColumns; }

private:
    void Place();
    void DrawHeader(int columns);
    void DrawRow(int row, int columns);
    void DrawCell(int row, int column);
    void WriteCell(int row, int column, const VariableField::StringNumberData& value);
    // The drop bands of a row's number cell: before it, and after it for the last row.
    void DrawDropTargets(int row, bool last);
    // The row the delivered drag names: one of this list's rows as it is now; false for any other.
    bool DroppedRow(int rowCount, int& row) const;

    uint64_t mList;
    int mSource;
    uint64_t mOwner;
    bool mPlace = true;
    bool mFirstShow = true;
    ImVec2 mPlacement;
    int mEditingColumn = -1;
    std::string mHeaderText; // the header being edited, whole
    // What is typed into a cell whose edit has not ended.
    struct TypedValue {
        int row = -1;
        int column = -1;
        VariableField::StringNumberData value;
    };
    TypedValue mTyped;
    DragDrop mDragDrop;
    std::string mListName; // read once a frame, for the cells' drag texts
    struct DrawnCell {
        int row;
        int column;
        ImRect rect;
    };
    std::vector<DrawnCell> mDrawnCells;
    std::vector<ImRect> mHeaders;
    int mTableColumns = 0;
};

} // namespace KS
