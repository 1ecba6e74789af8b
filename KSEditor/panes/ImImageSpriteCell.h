#pragma once

#include <cstdint>

struct ImVec2;

namespace KS {

// One rectangle of a sprite sheet, in image pixels: it covers x .. x + width - 1
// and y .. y + height - 1. Copied by value.
struct ImImageSpriteCell {
    enum Flags : int32_t { kSelected = 1 << 0 };

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t flags = 0; // the animation editor's; generators write 0, geometry keeps it

    bool ContainsPoint(const ImVec2& p) const;
    // Interiors intersect: touching edges do not overlap.
    bool IsOverlapping(const ImImageSpriteCell& other) const;
    bool IsCellInside(const ImImageSpriteCell& other) const;
    // Within the rectangle spanned by a and b in any corner order, edges included.
    bool IsInArea(const ImVec2& a, const ImVec2& b) const;
    void MergeCells(const ImImageSpriteCell& other);
    // Cuts at the point's row (horizontal) or column; writes nothing when the
    // point is outside or the cut lies on an edge, which would leave a part of size 0.
    bool SplitCell(const ImVec2& point, bool horizontal, ImImageSpriteCell& first, ImImageSpriteCell& second) const;
    void GenerateUVs(ImVec2& uv0, ImVec2& uv1, float textureWidth, float textureHeight) const;
    // A side of 0 or less draws nothing.
    bool IsDrawable() const { return width > 0 && height > 0; }
};

bool operator==(const ImImageSpriteCell& a, const ImImageSpriteCell& b);

} // namespace KS
