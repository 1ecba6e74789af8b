/*
 * Answers geometric questions about one sprite rectangle and builds new rectangles from it by
 * union or by cutting. Cells are compared with each other in whole pixels, and with points and
 * areas in float. SplitCell uses ContainsPoint to reject points outside, then does its own edge
 * check on the whole-pixel cut.
 */
#include "panes/ImImageSpriteCell.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace KS {

// Both edges count: with x 0 and width 16, p.x of 16 is inside, and so inside a right-hand
// neighbour too.
bool ImImageSpriteCell::ContainsPoint(const ImVec2& p) const {
    return float(x) <= p.x && p.x <= float(x) + float(width) && float(y) <= p.y && p.y <= float(y) + float(height);
}

bool ImImageSpriteCell::IsOverlapping(const ImImageSpriteCell& o) const {
    // 64-bit sums: a damaged rectangle near INT32_MAX must not wrap.
    return int64_t(x) < int64_t(o.x) + o.width && int64_t(x) + width > o.x && int64_t(y) < int64_t(o.y) + o.height &&
           int64_t(y) + height > o.y;
}

bool ImImageSpriteCell::IsCellInside(const ImImageSpriteCell& o) const {
    return x >= o.x && y >= o.y && int64_t(x) + width <= int64_t(o.x) + o.width &&
           int64_t(y) + height <= int64_t(o.y) + o.height;
}

bool ImImageSpriteCell::IsInArea(const ImVec2& a, const ImVec2& b) const {
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    return float(x) >= minX && float(y) >= minY && float(x) + float(width) <= maxX &&
           float(y) + float(height) <= maxY;
}

void ImImageSpriteCell::MergeCells(const ImImageSpriteCell& o) {
    // All four bounds are taken before x and y are overwritten. Cells 0..9 and 20..24 merge to x
    // 0, width 25, gap included; flags stay this cell's.
    const int64_t minX = std::min(x, o.x), minY = std::min(y, o.y);
    const int64_t maxX = std::max(int64_t(x) + width, int64_t(o.x) + o.width);
    const int64_t maxY = std::max(int64_t(y) + height, int64_t(o.y) + o.height);
    x = int32_t(minX);
    y = int32_t(minY);
    width = int32_t(std::min<int64_t>(maxX - minX, INT32_MAX));
    height = int32_t(std::min<int64_t>(maxY - minY, INT32_MAX));
}

bool ImImageSpriteCell::SplitCell(const ImVec2& point, bool horizontal, ImImageSpriteCell& first,
                                  ImImageSpriteCell& second) const {
    if (!ContainsPoint(point))
        return false;
    const int32_t origin = horizontal ? y : x;
    const int32_t side = horizontal ? height : width;
    // The fraction is dropped: x 10, width 20 cut at 14.6 gives widths 4 and 16, the second
    // starting at 14.
    const int32_t s = int32_t(std::trunc(horizontal ? point.y : point.x));
    const int32_t firstSide = s - origin;
    if (firstSide <= 0 || firstSide >= side)
        return false;
    // Both copies carry the flags and the uncut axis.
    first = *this;
    second = *this;
    if (horizontal) {
        first.height = firstSide;
        second.y = s;
        second.height = side - firstSide;
    } else {
        first.width = firstSide;
        second.x = s;
        second.width = side - firstSide;
    }
    return true;
}

void ImImageSpriteCell::GenerateUVs(ImVec2& uv0, ImVec2& uv1, float textureWidth, float textureHeight) const {
    if (textureWidth <= 0.0f || textureHeight <= 0.0f) {
        uv0 = uv1 = ImVec2(0.0f, 0.0f);
        return;
    }
    uv0 = ImVec2(float(x) / textureWidth, float(y) / textureHeight);
    uv1 = ImVec2(float(x + int64_t(width)) / textureWidth, float(y + int64_t(height)) / textureHeight);
}

bool operator==(const ImImageSpriteCell& a, const ImImageSpriteCell& b) {
    // Flags count, so a selected and an unselected copy differ.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.flags == b.flags;
}

} // namespace KS
