#pragma once

#include "panes/ImImageSpriteCell.h"
#include "panes/ImImageSpriteSheet.h"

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
// The sheet's cells from the object: its authoring rectangles; with
// generateIfEmpty and none, its frame rectangles while a clip is current (an
// import's cut), else the automatic cutter. A reload passes false, so an
// emptied list stays empty. The sheet gets the cells, which are returned.
std::vector<ImImageSpriteCell> LoadCellsFromComponent(uint64_t objectID, ImImageSpriteSheet& sheet,
                                                      bool generateIfEmpty);
// Replaces the object's authoring rectangles with the cells as one undo step of that name.
void SaveAuthoringCells(uint64_t objectID, const std::vector<ImImageSpriteCell>& cells, const char* undoName);

} // namespace KS
