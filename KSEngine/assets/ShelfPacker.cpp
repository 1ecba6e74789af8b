/*
 * Keeps three running numbers and no list of what was placed, so space left behind in a closed row
 * is not used again.
 */
#include "assets/ShelfPacker.h"

#include <algorithm>

namespace KS {

bool ShelfPacker::Place(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    if (width <= 0 || height <= 0 || width > mWidth || height > mHeight) {
        return false;
    }
    // Compared by subtraction, so a large width cannot overflow the sum.
    if (width > mWidth - mX) {
        // Next shelf.
        mY += mShelf;
        mX = 0;
        mShelf = 0;
    }
    if (height > mHeight - mY) {
        return false;
    }
    x = mX;
    y = mY;
    mX += width;
    mShelf = std::max(mShelf, height);
    return true;
}

} // namespace KS
