#pragma once

#include "panes/ImImageSpriteCell.h"

#include <imgui.h>

#include <vector>

namespace KS {

// The Sprites tab's cell list with its selection, and the cell edits of its
// tools. The selection lists cell indexes in the order they were picked; a
// cell's selected bit mirrors it. Indexes outside the list are ignored.
class SpriteCellSelection {
public:
    std::vector<ImImageSpriteCell> cells;
    std::vector<int> selection;
    int anchor = -1;

    const ImImageSpriteCell* GetCell(int index) const;
    void DeselectAll();
    void ToggleCellSelection(int index);
    void SelectCellRange(int a, int b);
    // Every cell lying wholly within [minimum, maximum] (sheet pixels).
    void SelectInArea(const ImVec2& minimum, const ImVec2& maximum);

    // Reading order, row by row; stable, so equal cells keep their order.
    void SortCellsInSheetOrder();
    // The highest selected cell grows over the others, which go.
    void MergeSelection();
    void DeleteSelectedCells();
    // Replaces the first cell under point by its two parts; false when the
    // cut would leave a part of size 0 or no cell is there.
    bool SplitCellAt(const ImVec2& point, bool horizontal);
    // A drawn rectangle from two sheet points, clamped to the image, takes in
    // every cell it overlaps or holds; false (nothing) below 2 by 2.
    bool DrawCell(const ImVec2& a, const ImVec2& b, int imageWidth, int imageHeight);
};

} // namespace KS
