/*
 * Maps cell rectangles to ranges of square buckets and appends the cell's id to each bucket in the
 * range. Add lists a new cell, and Grow lists only what a larger rectangle adds; both rely on
 * RangeOf, which clamps to the grid, so bucket indices stay in bounds.
 */
#include "panes/CellBucketGrid.h"

#include <algorithm>

namespace KS {

// Rounds up, so 33 pixels need two buckets and 32 need one; an empty or negative side still gets
// one, which leaves a valid edge bucket to clamp to.
CellBucketGrid::CellBucketGrid(int32_t imageWidth, int32_t imageHeight)
    : mColumns(std::max(1, (std::max(imageWidth, 0) + kBucketSide - 1) / kBucketSide)),
      mRows(std::max(1, (std::max(imageHeight, 0) + kBucketSide - 1) / kBucketSide)),
      mBuckets(size_t(mColumns) * size_t(mRows)) {}

int32_t CellBucketGrid::Bucket(int64_t coordinate, int32_t count) const {
    if (coordinate < 0)
        return 0;
    // The minimum is taken in 64 bits, before the narrowing.
    return int32_t(std::min<int64_t>(coordinate / kBucketSide, count - 1));
}

CellBucketGrid::Range CellBucketGrid::RangeOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    return {Bucket(x0, mColumns), Bucket(y0, mRows), Bucket(x1, mColumns), Bucket(y1, mRows)};
}

CellBucketGrid::Range CellBucketGrid::RangeOf(const ImImageSpriteCell& c) const {
    // Widened before adding, so x + width cannot overflow. The far edge counts: x 0 with width 32
    // reaches bucket 1.
    return RangeOf(c.x, c.y, int64_t(c.x) + c.width, int64_t(c.y) + c.height);
}

void CellBucketGrid::Add(int32_t id, const ImImageSpriteCell& cell) {
    const Range r = RangeOf(cell);
    for (int32_t by = r.by0; by <= r.by1; ++by)
        for (int32_t bx = r.bx0; bx <= r.bx1; ++bx)
            mBuckets[size_t(by) * size_t(mColumns) + size_t(bx)].push_back(id);
}

void CellBucketGrid::Grow(int32_t id, const ImImageSpriteCell& before, const ImImageSpriteCell& now) {
    const Range old = RangeOf(before);
    const Range r = RangeOf(now);
    // Most growth stays within the buckets the cell touched already.
    if (r.bx0 == old.bx0 && r.by0 == old.by0 && r.bx1 == old.bx1 && r.by1 == old.by1)
        return;
    for (int32_t by = r.by0; by <= r.by1; ++by) {
        const bool oldRow = by >= old.by0 && by <= old.by1;
        for (int32_t bx = r.bx0; bx <= r.bx1; ++bx) {
            if (oldRow && bx >= old.bx0 && bx <= old.bx1) {
                // With old columns 1 to 2 and new ones 0 to 3, this adds 0, jumps from 1 past 2,
                // then adds 3.
                bx = old.bx1; // the old rows' middle is listed already
                continue;
            }
            mBuckets[size_t(by) * size_t(mColumns) + size_t(bx)].push_back(id);
        }
    }
}

} // namespace KS
