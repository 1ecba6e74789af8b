#pragma once

#include "panes/ImImageSpriteCell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KS {

// Buckets of cell ids over an image, so "the first cell that overlaps" and
// "every fragment within 6 pixels" look at neighbours only. A cell is listed
// in every bucket its closed rectangle [x, x + width] by [y, y + height]
// touches; coordinates past the image fall into the edge buckets. Entries
// are never moved when a cell grows or dies: the visitor drops stale ones.
class CellBucketGrid {
public:
    CellBucketGrid(int32_t imageWidth, int32_t imageHeight);

    void Add(int32_t id, const ImImageSpriteCell& cell);
    // After a cell grew from before to now: lists it in the buckets it newly touches.
    void Grow(int32_t id, const ImImageSpriteCell& before, const ImImageSpriteCell& now);
    // Calls visit(id) for each entry in the buckets the closed rectangle
    // [x0, x1] by [y0, y1] touches; an id may come more than once. An entry
    // for which visit returns false is dropped.
    template <typename Visitor> void Visit(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visitor&& visit);

private:
    struct Range {
        int32_t bx0, by0, bx1, by1;
    };
    Range RangeOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
    Range RangeOf(const ImImageSpriteCell& cell) const;
    int32_t Bucket(int64_t coordinate, int32_t count) const;

    static constexpr int32_t kBucketSide = 32; // pixels
    int32_t mColumns = 1;
    int32_t mRows = 1;
    std::vector<std::vector<int32_t>> mBuckets;
};

template <typename Visitor>
void CellBucketGrid::Visit(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visitor&& visit) {
    const Range r = RangeOf(x0, y0, x1, y1);
    for (int32_t by = r.by0; by <= r.by1; ++by) {
        for (int32_t bx = r.bx0; bx <= r.bx1; ++bx) {
            std::vector<int32_t>& bucket = mBuckets[size_t(by) * size_t(mColumns) + size_t(bx)];
            size_t kept = 0;
            for (size_t i = 0; i < bucket.size(); ++i) {
                const int32_t id = bucket[i];
                if (visit(id))
                    bucket[kept++] = id;
            }
            bucket.resize(kept);
        }
    }
}

} // namespace KS
