#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Region.h"

namespace KS {

class ImageAsset;

// Outlines the visible part of an image: traces the boundary of the first
// opaque shape in scan order (Moore-neighbour tracing), thins the pixel chain
// to its corners and writes them into the region, in the object space of an
// image drawn centred on its object (y up). Pixels are filled when their
// alpha is above 0. Does nothing for an invalid handle; an image with no
// filled pixel leaves the region empty.
void GenerateRegionAlpha(const Handle<ImageAsset>& image, Region& region);

// Directions clockwise from up (0) in image coordinates, y growing downward:
// 0 up, 1 up-right, 2 right, 3 down-right, 4 down, 5 down-left, 6 left, 7 up-left.
// Moves (x, y) one step (other directions leave it) and says whether it then
// names a filled pixel inside the image.
bool IsAdjacentPixelFilled(const uint32_t* pixels, int32_t width, int32_t height, int32_t& x, int32_t& y,
                           int32_t direction);
// For a step (dx, dy) from a 4-neighbour b to f: the direction of b seen from f.
int32_t DeltaToTestIndex(int32_t dx, int32_t dy);

} // namespace KS
