/*
 * Checks the geometry of sprite cells, such as hit tests, overlap, merging, splitting and texture
 * coordinates, and their conversion to and from frame rectangles. The tests share one constant
 * cell and change only copies of it.
 */
#include "panes/ImImageSpriteCell.h"
#include "panes/SpriteCellRects.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>

using namespace KS;

namespace {

// Covers x from 10 to 40 and y from 20 to 60; the expected values below follow from these edges.
const ImImageSpriteCell kCell{10, 20, 30, 40, ImImageSpriteCell::kSelected};

TEST(ImImageSpriteCell, ContainsPointWithBothEdges) {
    EXPECT_TRUE(kCell.ContainsPoint(ImVec2(10, 20)));
    EXPECT_TRUE(kCell.ContainsPoint(ImVec2(40, 60)));
    EXPECT_FALSE(kCell.ContainsPoint(ImVec2(40.5f, 30)));
    EXPECT_FALSE(kCell.ContainsPoint(ImVec2(9.9f, 30)));
}

TEST(ImImageSpriteCell, OverlapInsideAndArea) {
    struct Row {
        ImImageSpriteCell other;
        bool overlapping, inside;
    } rows[] = {
        {{40, 20, 5, 5, 0}, false, false}, // touching the right edge
        {{39, 59, 5, 5, 0}, true, false},
        {{0, 0, 100, 100, 0}, true, true},
        {{10, 20, 30, 40, 0}, true, true}, // coinciding edges
        {{11, 20, 30, 40, 0}, true, false},
    };
    for (const Row& r : rows) {
        // Overlap needs a shared area, so touching edges don't count, while being inside allows
        // edges to coincide. The inside test asks whether kCell lies in the other cell, not the
        // reverse.
        EXPECT_EQ(kCell.IsOverlapping(r.other), r.overlapping) << r.other.x << "," << r.other.y;
        EXPECT_EQ(kCell.IsCellInside(r.other), r.inside) << r.other.x << "," << r.other.y;
    }
    EXPECT_TRUE(kCell.IsInArea(ImVec2(40, 60), ImVec2(10, 20)));
    // The two points may be any opposite corners, in either order.
    EXPECT_TRUE(kCell.IsInArea(ImVec2(10, 60), ImVec2(40, 20)));
    EXPECT_FALSE(kCell.IsInArea(ImVec2(11, 20), ImVec2(40, 60)));
}

TEST(ImImageSpriteCell, MergeKeepsFlags) {
    ImImageSpriteCell cell = kCell;
    // The union runs from the smaller left and top to the larger right and bottom: x from 0 to 40,
    // y from 20 to 75, hence a height of 55.
    cell.MergeCells({0, 70, 5, 5, 0});
    EXPECT_EQ(cell, (ImImageSpriteCell{0, 20, 40, 55, ImImageSpriteCell::kSelected}));
}

TEST(ImImageSpriteCell, Split) {
    struct Row {
        ImVec2 point;
        bool horizontal;
        bool split;
        ImImageSpriteCell first, second;
    } rows[] = {
        {ImVec2(25.7f, 30.9f), true, true, {10, 20, 30, 10, 1}, {10, 30, 30, 30, 1}},
        {ImVec2(25.7f, 30.9f), false, true, {10, 20, 15, 40, 1}, {25, 20, 15, 40, 1}},
        {ImVec2(50, 30), false, false, {}, {}},  // outside
        {ImVec2(10, 30), false, false, {}, {}},  // on the left edge: a part of width 0
        {ImVec2(20, 60), true, false, {}, {}},   // on the bottom edge
        {ImVec2(20, 20.5f), true, false, {}, {}}, // truncates onto the top edge
    };
    for (const Row& r : rows) {
        ImImageSpriteCell first{-1, -1, -1, -1, -1}, second = first;
        // The cut is truncated to a whole pixel. At y 30.9 a horizontal split cuts at 30 and gives
        // heights 10 and 30; at 20.5 it would cut at 20 and leave a part of height 0, so it is
        // refused.
        EXPECT_EQ(kCell.SplitCell(r.point, r.horizontal, first, second), r.split);
        if (r.split) {
            EXPECT_EQ(first, r.first);
            EXPECT_EQ(second, r.second);
        } else {
            EXPECT_EQ(first.x, -1) << "nothing is written";
            EXPECT_EQ(second.x, -1);
        }
    }
}

TEST(ImImageSpriteCell, UVsOverTheTexture) {
    ImVec2 uv0, uv1;
    kCell.GenerateUVs(uv0, uv1, 100, 200);
    EXPECT_FLOAT_EQ(uv0.x, 0.1f);
    EXPECT_FLOAT_EQ(uv0.y, 0.1f);
    EXPECT_FLOAT_EQ(uv1.x, 0.4f);
    EXPECT_FLOAT_EQ(uv1.y, 0.3f);
    // A texture of width 0 must not lead to an infinite or NaN coordinate.
    kCell.GenerateUVs(uv0, uv1, 0, 200);
    EXPECT_TRUE(std::isfinite(uv1.x));
}

TEST(SpriteCellRects, ConvertsBothWaysAndDropsDamagedRectangles) {
    const FrameRectInfo rect = FrameRectFromCell(kCell);
    EXPECT_EQ(rect.pivotX, 0.0f);
    EXPECT_EQ(rect.bottomRightX, 40.0f);
    EXPECT_EQ(rect.bottomRightY, 60.0f);
    ImImageSpriteCell back;
    ASSERT_TRUE(CellFromFrameRect(rect, back));
    // A frame rectangle carries no flags, so the selected flag is gone after the round trip.
    EXPECT_EQ(back, (ImImageSpriteCell{10, 20, 30, 40, 0}));

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<FrameRectInfo> rects = {
        {0, 0, 1.9f, 2.2f, 9.8f, 5.5f},  // truncated: 1, 2 to 9, 5
        {0, 0, nan, 0, 4, 4},
        {0, 0, 0, 0, inf, 4},
        {0, 0, -3e9f, 0, 4, 4},
        {0, 0, 0, 0, 3e9f, 4},
        {0, 0, 8, 8, 4, 4},              // corners the wrong way round
        {0, 0, -2147483648.0f, 0, 2147483520.0f, 4}, // a width past int32
    };
    // Only the first rectangle survives: corners 1, 2 and 9, 5 give a width of 8 and a height of
    // 3. In the last one both corners fit an int32, but their distance of 4294967168 does not.
    EXPECT_EQ(CellsFromFrameRects(rects), (std::vector<ImImageSpriteCell>{{1, 2, 8, 3, 0}}));
}

} // namespace
