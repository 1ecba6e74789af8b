#include <gtest/gtest.h>

#include <cmath>

#include "MeshTestSupport.h"

namespace {

using KS::MeshUtils;
using KS::Region;

using MeshUtilsQuadTest = MeshFixture;

const std::vector<Expected> kUnitQuad = {
    {-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, 1, 1, 0}, {1, -1, 1, 1},
};

TEST_F(MeshUtilsQuadTest, CreateQuadIsCentredAndTakesANewRangeEachTime)
{
    const int32_t first = MeshUtils::CreateQuad(mContext, 100, 50);
    ExpectVertices(Read(first, 6), {{-50, -25, 0, 1}, {-50, 25, 0, 0}, {50, 25, 1, 0},
                                    {-50, -25, 0, 1}, {50, 25, 1, 0}, {50, -25, 1, 1}});
    EXPECT_TRUE(AllWhite(Read(first, 6)));
    const int32_t second = MeshUtils::CreateQuad(mContext, 2, 2);
    EXPECT_EQ(second, first + 6);

    // A freed range of six is reused before the array grows.
    mContext->RegisterMesh(1, first, 6);
    mContext->RegisterMesh(2, second, 6);
    MeshUtils::CreateQuad(mContext, 1, 1);  // keeps the first range from being the tail
    mContext->DiscardMesh(1);
    EXPECT_EQ(MeshUtils::CreateQuad(mContext, 1, 1), first);
}

TEST_F(MeshUtilsQuadTest, QuadFromRegionGridAndRangeReuse)
{
    const Region corners{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
    int32_t offset = -1;
    int32_t count = 0;
    MeshUtils::CreateQuadFromRegion(mContext, corners, 1, offset, count);
    ASSERT_EQ(count, 6);
    ExpectVertices(Read(offset, count), kUnitQuad, 0.0f);

    // Same vertex count: the same range is rewritten in place.
    const int32_t kept = offset;
    MeshUtils::CreateQuadFromRegion(mContext, corners.ApplyScale({2, 2}), 1, offset, count);
    EXPECT_EQ(offset, kept);
    EXPECT_EQ(Read(offset, 1)[0].x, -2.0f);

    // Eight by eight cells: 384 vertices, each cell an eighth of the texture.
    MeshUtils::CreateQuadFromRegion(mContext, corners, 8, offset, count);
    ASSERT_EQ(count, 384);
    EXPECT_NE(offset, kept);
    const std::vector<KS::RenderContext::Vertex> grid = Read(offset, count);
    for (size_t cell = 0; cell < 64; ++cell) {
        const KS::RenderContext::Vertex& bottomLeft = grid[cell * 6];
        const KS::RenderContext::Vertex& topRight = grid[cell * 6 + 2];
        EXPECT_FLOAT_EQ(topRight.u - bottomLeft.u, 0.125f) << cell;
        EXPECT_FLOAT_EQ(bottomLeft.v - topRight.v, 0.125f) << cell;
    }
    // Column by column: the second cell is above the first.
    EXPECT_FLOAT_EQ(grid[6].x, -1.0f);
    EXPECT_FLOAT_EQ(grid[6].y, -0.75f);
    EXPECT_FLOAT_EQ(grid.back().x, 1.0f);
    EXPECT_FLOAT_EQ(grid.back().y, 0.75f);
}

TEST_F(MeshUtilsQuadTest, QuadFromRegionBlendsSkewedCornersAndSurvivesBadInput)
{
    // A trapezoid: the middle of the grid lies at the blend of the corners.
    const Region trapezoid{{{-2, -1}, {-1, 1}, {1, 1}, {2, -1}}};
    int32_t offset = -1;
    int32_t count = 0;
    MeshUtils::CreateQuadFromRegion(mContext, trapezoid, 2, offset, count);
    ASSERT_EQ(count, 24);
    ExpectVertices(Read(offset, 3), {{-2, -1, 0, 1}, {-1.5f, 0, 0, 0.5f}, {0, 0, 0.5f, 0.5f}});

    // No cells would step by infinity, fewer would step backwards forever: one cell.
    for (int32_t subdivisions : {0, -3}) {
        offset = -1;
        MeshUtils::CreateQuadFromRegion(mContext, trapezoid, subdivisions, offset, count);
        EXPECT_EQ(count, 6) << subdivisions;
    }
    // A region with fewer points reads the rest as (0, 0).
    offset = -1;
    MeshUtils::CreateQuadFromRegion(mContext, Region{{{4, 4}}}, 1, offset, count);
    ExpectVertices(Read(offset, count), {{4, 4, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 0}, {4, 4, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 1}});
}

TEST_F(MeshUtilsQuadTest, TesselateTriangleSplitsTheLongestEdge)
{
    using Vertex = KS::RenderContext::Vertex;
    struct Case {
        const char* what;
        Vertex a, b, c;
        int32_t depth;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"hypotenuse bc", {0, 0, 0, 0, 1, 1, 1, 1}, {2, 0, 1, 0, 1, 1, 1, 1}, {0, 2, 0, 1, 1, 1, 1, 1}, 1,
         {{0, 0, 0, 0}, {2, 0, 1, 0}, {1, 1, 0.5f, 0.5f}, {0, 0, 0, 0}, {1, 1, 0.5f, 0.5f}, {0, 2, 0, 1}}},
        {"ab longest", {0, 0, 0, 0, 1, 1, 1, 1}, {4, 0, 1, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1, 1, 1}, 1,
         {{0, 0, 0, 0}, {2, 0, 0.5f, 0}, {1, 1, 0, 1}, {2, 0, 0.5f, 0}, {4, 0, 1, 0}, {1, 1, 0, 1}}},
        {"bc and ca tie: ca is split", {0, 0, 0, 0, 1, 1, 1, 1}, {2, 0, 1, 0, 1, 1, 1, 1}, {1, 2, 0, 1, 1, 1, 1, 1},
         1, {{0, 0, 0, 0}, {2, 0, 1, 0}, {0.5f, 1, 0, 0.5f}, {0.5f, 1, 0, 0.5f}, {2, 0, 1, 0}, {1, 2, 0, 1}}},
    };
    for (const Case& test : cases) {
        std::vector<Vertex> out;
        Vertex a = test.a, b = test.b, c = test.c;
        MeshUtils::TesselateTriangle(mContext, out, a, b, c, test.depth);
        ASSERT_EQ(out.size(), 6u) << test.what;
        ExpectVertices(out, test.expected);
    }
    // The split point is white even between coloured corners.
    Vertex red{0, 0, 0, 0, 1, 0, 0, 1};
    Vertex blue{2, 0, 1, 0, 0, 0, 1, 1};
    Vertex green{0, 2, 0, 1, 0, 1, 0, 1};
    std::vector<Vertex> out;
    MeshUtils::TesselateTriangle(mContext, out, red, blue, green, 3);
    ASSERT_EQ(out.size(), 24u);
    EXPECT_EQ(out[0].r, 1.0f);
    EXPECT_EQ(out[0].g, 0.0f);  // the first corner kept its colour
    EXPECT_EQ(out[1].x, 1.0f);
    EXPECT_EQ(out[1].y, 0.0f);
    EXPECT_EQ(out[1].b, 1.0f);  // a split point between red and blue: white
    EXPECT_EQ(out[1].g, 1.0f);
}

TEST_F(MeshUtilsQuadTest, TesselatedQuadDoublesPerDepth)
{
    const Region corners{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
    struct Case {
        int32_t depth;
        int32_t vertices;
    };
    for (const Case& test : {Case{0, 6}, Case{1, 12}, Case{2, 24}, Case{5, 192}, Case{-2, 6}}) {
        int32_t offset = -1;
        int32_t count = 0;
        MeshUtils::CreateTesselatedQuadFromRegion(mContext, corners, test.depth, offset, count);
        EXPECT_EQ(count, test.vertices) << test.depth;
        if (test.depth <= 0) {
            ExpectVertices(Read(offset, count), kUnitQuad, 0.0f);
        }
        // The pieces still cover the quad: their areas add up to 4.
        float area = 0.0f;
        const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
        for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
            area += std::fabs((mesh[i + 1].x - mesh[i].x) * (mesh[i + 2].y - mesh[i].y) -
                              (mesh[i + 1].y - mesh[i].y) * (mesh[i + 2].x - mesh[i].x)) / 2.0f;
        }
        EXPECT_FLOAT_EQ(area, 4.0f) << test.depth;
    }
}

TEST_F(MeshUtilsQuadTest, TesselatePolygonMapsOntoTheImage)
{
    const Region square{{{-50, -50}, {-50, 50}, {50, 50}, {50, -50}}};
    int32_t offset = -1;
    int32_t count = 0;
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, {100, 100}, square, offset, count));
    ASSERT_EQ(count, 6);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    for (const KS::RenderContext::Vertex& vertex : mesh) {
        // The corner table: left edge u = 0, top edge v = 0.
        EXPECT_FLOAT_EQ(vertex.u, vertex.x < 0 ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(vertex.v, vertex.y < 0 ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(AllWhite(mesh));

    // Same count: rewritten in place; a zero size leaves the coordinates undivided.
    EXPECT_FALSE(MeshUtils::TesselatePolygon(mContext, {0, 0}, square, offset, count));
    for (const KS::RenderContext::Vertex& vertex : Read(offset, count)) {
        EXPECT_EQ(vertex.u, vertex.x);
        EXPECT_EQ(vertex.v, -vertex.y);
    }

    // Another count takes a new range; too few points give none.
    const int32_t kept = offset;
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, {100, 100}, Region{{{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}}},
                                            offset, count));
    EXPECT_EQ(count, 9);
    EXPECT_NE(offset, kept);
    EXPECT_TRUE(MeshUtils::TesselatePolygon(mContext, {100, 100}, Region{{{0, 0}, {10, 0}}}, offset, count));
    EXPECT_EQ(count, 0);
}

TEST_F(MeshUtilsQuadTest, StampParametricUVsSpansTheBoxUpwards)
{
    const int32_t first = MeshUtils::CreateQuad(mContext, 4, 2);
    MeshUtils::StampParametricUVs(mContext, Region{{{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}}, first, 6);
    ExpectVertices(Read(first, 6), {{-2, -1, 0, 0}, {-2, 1, 0, 1}, {2, 1, 1, 1}, {-2, -1, 0, 0}, {2, 1, 1, 1}, {2, -1, 1, 0}});

    // A box with no width gives u = 0 everywhere.
    MeshUtils::StampParametricUVs(mContext, Region{{{3, -1}, {3, 1}}}, first, 6);
    for (const KS::RenderContext::Vertex& vertex : Read(first, 6)) {
        EXPECT_EQ(vertex.u, 0.0f);
    }
    // Nothing to stamp: untouched; a range past the array is refused.
    MeshUtils::StampParametricUVs(mContext, Region{}, first, 6);
    MeshUtils::StampParametricUVs(mContext, Region{{{0, 0}, {1, 1}}}, first, 0);
    MeshUtils::StampParametricUVs(mContext, Region{{{0, 0}, {1, 1}}}, first + 1, 6);
    EXPECT_EQ(Read(first, 6)[0].u, 0.0f);
    EXPECT_EQ(Read(first, 6)[0].v, 0.0f);
}

TEST_F(MeshUtilsQuadTest, BuildersDoNothingWithoutAContext)
{
    KS::Handle<KS::RenderContext> none;
    int32_t offset = -1;
    int32_t count = 0;
    EXPECT_EQ(MeshUtils::CreateQuad(none, 1, 1), -1);
    MeshUtils::CreateQuadFromRegion(none, Region{}, 1, offset, count);
    EXPECT_FALSE(MeshUtils::TesselatePolygon(none, {1, 1}, Region{{{0, 0}, {1, 0}, {0, 1}}}, offset, count));
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(count, 0);
}

} // namespace
