#pragma once

#include "panes/ImImageSpriteCell.h"

#include "api/FrameAnimationCommands.h"

#include <vector>

namespace KS {

// The component stores cells as float corners; a damaged file may hold
// non-finite or huge ones, which have no integer cell: false, cell untouched.
bool CellFromFrameRect(const FrameRectInfo& rect, ImImageSpriteCell& cell);
// The cell's corners, pivot (0, 0).
FrameRectInfo FrameRectFromCell(const ImImageSpriteCell& cell);
// The cells of the rectangles that convert, in order; the bad ones are dropped.
std::vector<ImImageSpriteCell> CellsFromFrameRects(const std::vector<FrameRectInfo>& rects);

// The object's authoring rectangles as cells, the damaged ones dropped.
std::vector<ImImageSpriteCell> LoadAuthoringCells(uint64_t objectID);
// Replaces the object's authoring rectangles with the cells as one undo step of that name.
void SaveAuthoringCells(uint64_t objectID, const std::vector<ImImageSpriteCell>& cells, const char* undoName);

} // namespace KS
