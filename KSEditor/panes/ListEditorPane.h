#pragma once

#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/Pane.h"
#include "widgets/DragDrop.h"

namespace KS {

// The cells of one list as a table: a row per list row, a column per list
// column under its editable name, a number, text or variable editor per
// cell, rows reordered by dragging their numbers. The list is addressed by
// (list id, source, owner) and read from the list commands every frame;
// only the rows on screen are read and drawn. One editor per list, opened
// from the Lists pane and owned by the shell's popup panes.
class ListEditorPane : public Pane {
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
    std::string GetShownTitle() const { return mTitle.substr(0, mTitle.find("###")); }
    // Where row 0's number cell and the cell of (row, list column) were drawn last frame, for tests.
    const ImRect& GetNumberCellRect(int row) const;
    int GetEditingColumn() const { return mEditingColumn; }

private:
    void Place();
    void DrawHeader(int columns);
    void DrawRow(int row, int columns);
    void DrawCell(int row, int column);
    // The drop bands of a row's number cell: before it, and after it for the last row.
    void DrawDropTargets(int row, bool last);
    // The row the delivered drag names: one of this list's rows as it is now; false for any other.
    bool DroppedRow(int rowCount, int& row) const;

    uint64_t mList;
    int mSource;
    uint64_t mOwner;
    std::string mTitle;
    bool mPlace = true;
    ImVec2 mPlacement;
    int mEditingColumn = -1;
    std::string mHeaderText; // the header being edited, whole
    DragDrop mDragDrop;
    std::string mListName; // read once a frame, for the cells' drag texts
    int mFirstDrawnRow = -1;
    std::vector<ImRect> mNumberCells; // of the rows drawn last frame, from mFirstDrawnRow
};

} // namespace KS
