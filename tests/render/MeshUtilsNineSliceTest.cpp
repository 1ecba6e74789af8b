#include <gtest/gtest.h>

#include "MeshTestSupport.h"

namespace {

using KS::MeshUtils;
using KS::Region;
using KS::Vector2;

using MeshUtilsNineSliceTest = MeshFixture;

// Image 100 by 80 with borders left 10, right 30, bottom 16, top 20 pixels.
const Vector2 kLower{0.1f, 0.8f};
const Vector2 kUpper{0.7f, 0.25f};

TEST_F(MeshUtilsNineSliceTest, BordersKeepTheirPixelSize)
{
    int32_t offset = -1;
    int32_t count = 0;
    MeshUtils::Create9Patch(mContext, 100, 80, 300, 200, kLower, kUpper, offset, count);
    ASSERT_EQ(count, 54);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    ExpectVertices(mesh, {{-150, -100, 0, 1}, {-150, -84, 0, 0.8f}, {-140, -84, 0.1f, 0.8f},
                          {-150, -100, 0, 1}, {-140, -84, 0.1f, 0.8f}, {-140, -100, 0.1f, 1}});
    EXPECT_TRUE(AllWhite(mesh));
    // The centre cell comes last and spans columns -140 to 120 and rows -84 to 80.
    ExpectVertices({mesh.begin() + 48, mesh.end()}, {{-140, -84, 0.1f, 0.8f}, {-140, 80, 0.1f, 0.25f},
                                                     {120, 80, 0.7f, 0.25f}, {-140, -84, 0.1f, 0.8f},
                                                     {120, 80, 0.7f, 0.25f}, {120, -84, 0.7f, 0.8f}});
    // The second cell is the left column's middle, the fourth the top row's middle.
    EXPECT_FLOAT_EQ(mesh[6].y, -84.0f);
    EXPECT_FLOAT_EQ(mesh[6 * 2 + 1].y, 100.0f);
    EXPECT_FLOAT_EQ(mesh[6 * 3].x, -140.0f);
    EXPECT_FLOAT_EQ(mesh[6 * 3].y, 80.0f);

    // Another call with the range it returned rewrites that range.
    const int32_t kept = offset;
    MeshUtils::Create9Patch(mContext, 100, 80, 20, 200, kLower, kUpper, offset, count);
    EXPECT_EQ(offset, kept);
    // No clamping: the middle column turns inside out (x1 = 0, x2 = -20).
    const std::vector<KS::RenderContext::Vertex> narrow = Read(offset, count);
    EXPECT_FLOAT_EQ(narrow[48].x, 0.0f);
    EXPECT_FLOAT_EQ(narrow[50].x, -20.0f);
}

TEST_F(MeshUtilsNineSliceTest, FromRegionMatchesTheRectangleAndShearsInnerPoints)
{
    int32_t rectangleOffset = -1;
    int32_t count = 0;
    MeshUtils::Create9Patch(mContext, 100, 80, 300, 200, kLower, kUpper, rectangleOffset, count);
    int32_t regionOffset = -1;
    MeshUtils::Create9PatchFromRegion(mContext, 100, 80, Region{{{-150, -100}, {-150, 100}, {150, 100}, {150, -100}}},
                                      kLower, kUpper, regionOffset, count);
    ASSERT_EQ(count, 54);
    const std::vector<KS::RenderContext::Vertex> rectangle = Read(rectangleOffset, 54);
    const std::vector<KS::RenderContext::Vertex> region = Read(regionOffset, 54);
    for (size_t i = 0; i < 54; ++i) {
        EXPECT_FLOAT_EQ(region[i].x, rectangle[i].x) << i;
        EXPECT_FLOAT_EQ(region[i].y, rectangle[i].y) << i;
        EXPECT_FLOAT_EQ(region[i].u, rectangle[i].u) << i;
        EXPECT_FLOAT_EQ(region[i].v, rectangle[i].v) << i;
    }

    // A parallelogram: the left column's second point slides along the
    // slanted edge; the inner point takes its x from the bottom row.
    MeshUtils::Create9PatchFromRegion(mContext, 100, 80, Region{{{-150, -100}, {-130, 100}, {170, 100}, {150, -100}}},
                                      kLower, kUpper, regionOffset, count);
    const std::vector<KS::RenderContext::Vertex> sheared = Read(regionOffset, 54);
    ExpectVertices(sheared, {{-150, -100, 0, 1}, {-148.408f, -84.079f, 0, 0.8f}, {-140, -84.079f, 0.1f, 0.8f}},
                   1e-3f);
}

TEST_F(MeshUtilsNineSliceTest, DegenerateSlicesAndRegions)
{
    // Slices at the image edges: empty borders, the centre shows the whole image.
    int32_t offset = -1;
    int32_t count = 0;
    MeshUtils::Create9Patch(mContext, 100, 80, 40, 20, {0, 1}, {1, 0}, offset, count);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    ExpectVertices({mesh.begin() + 48, mesh.end()},
                   {{-20, -10, 0, 1}, {-20, 10, 0, 0}, {20, 10, 1, 0}, {-20, -10, 0, 1}, {20, 10, 1, 0}, {20, -10, 1, 1}});

    // No points: 54 vertices at the origin, without dividing by a zero edge.
    offset = -1;
    MeshUtils::Create9PatchFromRegion(mContext, 100, 80, Region{}, kLower, kUpper, offset, count);
    ASSERT_EQ(count, 54);
    for (const KS::RenderContext::Vertex& vertex : Read(offset, count)) {
        EXPECT_EQ(vertex.x, 0.0f);
        EXPECT_EQ(vertex.y, 0.0f);
    }
}

} // namespace
