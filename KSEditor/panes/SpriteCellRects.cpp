/*
 * Converts between the float corner rectangles a component stores and the integer
 * position-and-size cells the editor works on, and moves whole lists of them between an object and
 * a sprite sheet. Loading reads the rectangles one by one through ReadCells and drops those that
 * do not convert; saving goes the other way inside an undo step.
 */
#include "panes/SpriteCellRects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace KS {

namespace {

// Truncates toward zero as the stored format expects; false past int32.
bool ToCellInt(float value, int64_t& out) {
    if (!std::isfinite(value))
        return false;
    // Compared as double because it holds both int32 limits exactly; as a float, INT32_MAX would
    // round up to 2147483648 and let that value through.
    const double truncated = std::trunc(double(value));
    if (truncated < double(INT32_MIN) || truncated > double(INT32_MAX))
        return false;
    out = int64_t(truncated);
    return true;
}

} // namespace

bool CellFromFrameRect(const FrameRectInfo& rect, ImImageSpriteCell& cell) {
    int64_t x0, y0, x1, y1;
    if (!ToCellInt(rect.topLeftX, x0) || !ToCellInt(rect.topLeftY, y0) || !ToCellInt(rect.bottomRightX, x1) ||
        !ToCellInt(rect.bottomRightY, y1))
        return false;
    // The size comes from the truncated corners, not from the float difference: 1.9 to 5.2 gives 1
    // to 5, a width of 4. Two valid corners can lie further apart than int32 holds, hence the
    // 64-bit subtraction and the check. Swapped corners fail; an empty rectangle passes.
    const int64_t width = x1 - x0, height = y1 - y0;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    cell = {int32_t(x0), int32_t(y0), int32_t(width), int32_t(height), 0};
    return true;
}

FrameRectInfo FrameRectFromCell(const ImImageSpriteCell& cell) {
    FrameRectInfo rect{};
    rect.topLeftX = float(cell.x);
    rect.topLeftY = float(cell.y);
    // Added in 64 bits so the far edge cannot overflow. Floats hold integers exactly up to
    // 16777216; larger coordinates may come back rounded.
    rect.bottomRightX = float(int64_t(cell.x) + cell.width);
    rect.bottomRightY = float(int64_t(cell.y) + cell.height);
    return rect;
}

std::vector<ImImageSpriteCell> CellsFromFrameRects(const std::vector<FrameRectInfo>& rects) {
    std::vector<ImImageSpriteCell> cells;
    cells.reserve(rects.size());
    for (const FrameRectInfo& rect : rects) {
        ImImageSpriteCell cell;
        if (CellFromFrameRect(rect, cell))
            cells.push_back(cell);
    }
    return cells;
}

namespace {

using RectReader = void (*)(FrameRectInfo*, uint64_t, int);

std::vector<ImImageSpriteCell> ReadCells(uint64_t objectID, int count, RectReader read) {
    // A negative count reads as an empty list.
    std::vector<FrameRectInfo> rects(size_t(std::max(count, 0)));
    for (size_t i = 0; i < rects.size(); ++i)
        read(&rects[i], objectID, int(i));
    return CellsFromFrameRects(rects);
}

} // namespace

std::vector<ImImageSpriteCell> LoadAuthoringCells(uint64_t objectID) {
    return ReadCells(objectID, GetAuthoringRectCount(objectID), GetAuthoringRect);
}

std::vector<ImImageSpriteCell> LoadCellsFromComponent(uint64_t objectID, ImImageSpriteSheet& sheet,
                                                      bool generateIfEmpty) {
    std::vector<ImImageSpriteCell> cells = LoadAuthoringCells(objectID);
    FrameAnimationInfo info;
    GetFrameAnimationInfo(&info, objectID);
    // Tests the converted list, so an object whose authoring rectangles were all dropped is
    // treated like one that has none.
    if (generateIfEmpty && cells.empty() && info.currentSequence != -1)
        cells = ReadCells(objectID, GetFrameRectCount(objectID), GetFrameRect);
    if (generateIfEmpty && cells.empty()) {
        // The sheet fills its own list here, so it is returned as it stands instead of being set
        // again.
        sheet.GenerateCellInformation();
        return sheet.GetCells();
    }
    sheet.SetCellInformation(cells);
    return cells;
}

void SaveAuthoringCells(uint64_t objectID, const std::vector<ImImageSpriteCell>& cells, const char* undoName) {
    std::vector<FrameRectInfo> rects;
    rects.reserve(cells.size());
    // Position and size are all that is written; a cell's flags, selection included, are not
    // stored.
    for (const ImImageSpriteCell& cell : cells)
        rects.push_back(FrameRectFromCell(cell));
    // The change has to sit between begin and commit to belong to the undo step.
    BeginFrameAnimationUndo(objectID, undoName);
    SetAuthoringRects(objectID, rects.data(), int(rects.size()));
    CommitFrameAnimationUndo();
}

} // namespace KS
