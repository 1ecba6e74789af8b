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

} // namespace KS
