/*
 * Keeps a list of sprite cells and which of them are selected, and carries out the edits on them:
 * merge, delete, split and draw. Selection is held twice, as a flag on the cell and as a list of
 * indices, and the two must change together. Because the indices are positions in the list, edits
 * that remove or reorder cells end by clearing the selection, and they clear it before sorting
 * into sheet order.
 */
#include "panes/SpriteCellSelection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace KS {

namespace {

constexpr int kMinDrawnSide = 2; // pixels

bool InList(const std::vector<ImImageSpriteCell>& cells, int index) {
    return index >= 0 && size_t(index) < cells.size();
}

// Infinities go to the nearer edge and NaN, which fails the comparison, to 0. The limit itself is
// allowed, since it serves as the far edge of a cell.
int TruncateToSheet(float value, int limit) {
    if (!std::isfinite(value))
        return value > 0.0f ? limit : 0;
    return int(std::trunc(std::clamp(value, 0.0f, float(limit))));
}

} // namespace

const ImImageSpriteCell* SpriteCellSelection::GetCell(int index) const {
    return InList(cells, index) ? &cells[size_t(index)] : nullptr;
}

void SpriteCellSelection::DeselectAll() {
    for (ImImageSpriteCell& cell : cells)
        cell.flags &= ~ImImageSpriteCell::kSelected;
    selection.clear();
    anchor = -1;
}

void SpriteCellSelection::ToggleCellSelection(int index) {
    if (!InList(cells, index))
        return;
    ImImageSpriteCell& cell = cells[size_t(index)];
    const auto found = std::find(selection.begin(), selection.end(), index);
    if (found != selection.end())
        selection.erase(found);
    else
        selection.push_back(index);
    // The flag flips along with the list entry added or removed above; this relies on the two
    // having agreed before the call.
    cell.flags ^= ImImageSpriteCell::kSelected;
}

void SpriteCellSelection::SelectCellRange(int a, int b) {
    // The ends may come in either order and outside the list: 7 and 2 select 2 to 7. With no
    // cells, to is -1 and the loop does not run.
    const int from = std::max(std::min(a, b), 0);
    const int to = std::min(std::max(a, b), int(cells.size()) - 1);
    for (int i = from; i <= to; ++i) {
        // Skipping selected cells keeps an index from entering the list twice.
        if (cells[size_t(i)].flags & ImImageSpriteCell::kSelected)
            continue;
        cells[size_t(i)].flags |= ImImageSpriteCell::kSelected;
        selection.push_back(i);
    }
}

void SpriteCellSelection::SelectInArea(const ImVec2& minimum, const ImVec2& maximum) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].IsInArea(minimum, maximum) || (cells[i].flags & ImImageSpriteCell::kSelected))
            continue;
        cells[i].flags |= ImImageSpriteCell::kSelected;
        selection.push_back(int(i));
    }
}

// Orders cells row by row, left to right within a row. It does not remap the selection's indices,
// so callers clear the selection first.
void SpriteCellSelection::SortCellsInSheetOrder() {
    if (cells.size() < 2)
        return;
    std::stable_sort(cells.begin(), cells.end(),
                     [](const ImImageSpriteCell& a, const ImImageSpriteCell& b) { return a.y < b.y; });
    for (size_t start = 0; start < cells.size();) {
        int64_t bottom = int64_t(cells[start].y) + cells[start].height;
        size_t end = start + 1;
        for (; end < cells.size(); ++end) {
            const ImImageSpriteCell& cell = cells[end];
            // A cell joins the row while its middle lies above the row's lowest bottom so far.
            // With a first cell at y 0, height 10, one at y 4, height 10 has its middle at 9 and
            // joins, moving the bottom to 14; one at y 9, height 12 has its middle at 15 and
            // starts the next row.
            if (int64_t(cell.y) + cell.height / 2 >= bottom)
                break;
            bottom = std::max(bottom, int64_t(cell.y) + cell.height);
        }
        std::stable_sort(cells.begin() + long(start), cells.begin() + long(end),
                         [](const ImImageSpriteCell& a, const ImImageSpriteCell& b) { return a.x < b.x; });
        start = end;
    }
}

void SpriteCellSelection::MergeSelection() {
    int target = -1;
    for (int i = int(cells.size()) - 1; i >= 0; --i) {
        if (!(cells[size_t(i)].flags & ImImageSpriteCell::kSelected))
            continue;
        // Scanning from the end makes the selected cell with the highest index the target that
        // takes in the others.
        if (target < 0)
            target = i;
        else
            cells[size_t(target)].MergeCells(cells[size_t(i)]);
    }
    if (target < 0)
        return;
    std::vector<ImImageSpriteCell> kept;
    for (size_t i = 0; i < cells.size(); ++i)
        if (int(i) == target || !(cells[i].flags & ImImageSpriteCell::kSelected))
            kept.push_back(cells[i]);
    cells = std::move(kept);
    DeselectAll();
    SortCellsInSheetOrder();
}

void SpriteCellSelection::DeleteSelectedCells() {
    std::vector<int> order = selection;
    std::sort(order.begin(), order.end());
    // A repeated index would erase the cell that moved into the freed place.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Erasing from the highest index down leaves the lower ones valid: for 1 and 3, removing 3
    // first does not move 1.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (InList(cells, *it))
            cells.erase(cells.begin() + *it);
    DeselectAll();
}

bool SpriteCellSelection::SplitCellAt(const ImVec2& point, bool horizontal) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].ContainsPoint(point))
            continue;
        ImImageSpriteCell first, second;
        // The first cell containing the point decides: if it cannot be split, later cells under
        // the same point are not tried and the list stays as it was.
        if (!cells[i].SplitCell(point, horizontal, first, second))
            return false;
        cells.erase(cells.begin() + long(i));
        cells.push_back(first);
        cells.push_back(second);
        DeselectAll();
        SortCellsInSheetOrder();
        return true;
    }
    return false;
}

bool SpriteCellSelection::DrawCell(const ImVec2& a, const ImVec2& b, int imageWidth, int imageHeight) {
    const int x0 = TruncateToSheet(std::min(a.x, b.x), imageWidth), y0 = TruncateToSheet(std::min(a.y, b.y), imageHeight);
    const int x1 = TruncateToSheet(std::max(a.x, b.x), imageWidth), y1 = TruncateToSheet(std::max(a.y, b.y), imageHeight);
    // Measured after truncation: 3.9 to 5.2 becomes 3 to 5 and passes, while 3.1 to 4.9 becomes 3
    // to 4 and is refused.
    if (x1 - x0 < kMinDrawnSide || y1 - y0 < kMinDrawnSide)
        return false;
    ImImageSpriteCell drawn{x0, y0, x1 - x0, y1 - y0, 0};
    // The drawn rectangle grows with each cell it swallows, so cells further down the list are
    // tested against the larger one; those already passed are not tested again. Going backwards
    // lets a cell be erased without moving the ones still to come.
    for (int i = int(cells.size()) - 1; i >= 0; --i) {
        const ImImageSpriteCell& cell = cells[size_t(i)];
        if (!cell.IsOverlapping(drawn) && !cell.IsCellInside(drawn))
            continue;
        // Must come before the erase, since cell refers into the list.
        drawn.MergeCells(cell);
        cells.erase(cells.begin() + i);
    }
    drawn.flags = 0;
    cells.push_back(drawn);
    DeselectAll();
    SortCellsInSheetOrder();
    return true;
}

} // namespace KS
