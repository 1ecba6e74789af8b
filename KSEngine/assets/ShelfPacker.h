#pragma once

#include <cstdint>

namespace KS {

// Places rectangles left to right in rows ("shelves") inside a fixed area.
// Every answer lies inside the area; a rectangle that does not fit is
// refused, never placed partly outside. Given rectangles tallest first,
// the rows waste little.
class ShelfPacker {
public:
    ShelfPacker(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

    // The top-left corner for a width x height rectangle; false when none is left.
    bool Place(int32_t width, int32_t height, int32_t& x, int32_t& y);

private:
    int32_t mWidth;
    int32_t mHeight;
    int32_t mX = 0;      // next free column of the current shelf
    int32_t mY = 0;      // top of the current shelf
    int32_t mShelf = 0;  // height of the current shelf
};

} // namespace KS
