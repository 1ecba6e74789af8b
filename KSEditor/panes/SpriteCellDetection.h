#pragma once

#include "panes/ImImageSpriteCell.h"

#include <cstdint>
#include <vector>

namespace KS {

// The automatic cutter: 4-connected opaque regions of at least 4 by 4 become
// cells, cells whose rectangles overlap merge in one pass, smaller fragments
// go into the first cell they overlap, and the rest group with every fragment
// within 6 pixels; groups of at least 4 by 4 become cells. Appends to cells in
// the order region cells (label order), then groups (where their first
// fragment stood). Every "first in list order" search and the grouping run
// on buckets of neighbours, so a dithered sheet costs about its pixels.
void DetectSpriteCells(const uint8_t* pixels, int32_t width, int32_t height, std::vector<ImImageSpriteCell>& cells);

} // namespace KS
