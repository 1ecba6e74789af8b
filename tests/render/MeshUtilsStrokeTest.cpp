/*
 * Checks the builders that turn point lists into strokes, outlines, offset polygons, border rings
 * and circles. Each test calls a builder with an offset and count that the builder updates, reads
 * that range back and compares it with positions worked out by hand. Setting offset to -1 between
 * calls makes the next one start without a range, while passing the old pair on lets an equal
 * vertex count reuse it. A stroke is two triangles, six vertices, and its width is measured from
 * the line to each side.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MeshTestSupport.h"

namespace {

using KS::MeshUtils;
using KS::Region;
using KS::Vector2;

using MeshUtilsStrokeTest = MeshFixture;

// Listed clockwise with y up, as object bounds are: inward is inside.
const Region kSquare{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};

// The texture coordinates are filler zeros, so comparisons with this table must pass uvs = false.
std::vector<Expected> Positions(std::initializer_list<Vector2> points)
{
    std::vector<Expected> expected;
    for (const Vector2& point : points) {
        expected.push_back({point.x, point.y, 0, 0});
    }
    return expected;
}

TEST_F(MeshUtilsStrokeTest, LinesArePairsOfPoints)
{
    // The points are taken two by two, so the fifth has no partner and draws nothing: two lines of
    // six vertices give 12.
    const Region points{{{0, 0}, {10, 0}, {0, 5}, {0, 20}, {3, 3}}};
    int32_t offset = -1;
    int32_t count = 0;
    EXPECT_TRUE(MeshUtils::CreateOrUpdateLines(mContext, points, 2, offset, count));
    ASSERT_EQ(count, 12);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    // Width 2 reaches 2 to either side, so the first line spans y from -2 to 2. Along a line u
    // runs from 0 to 1, and v is 1 on its right and 0 on its left. The second line goes up, which
    // puts its right side at x = 2.
    ExpectVertices(mesh, {{0, -2, 0, 1}, {0, 2, 0, 0}, {10, 2, 1, 0}, {0, -2, 0, 1}, {10, 2, 1, 0}, {10, -2, 1, 1},
                          {2, 5, 0, 1}, {-2, 5, 0, 0}, {-2, 20, 1, 0}, {2, 5, 0, 1}, {-2, 20, 1, 0}, {2, 20, 1, 1}});
    EXPECT_TRUE(AllWhite(mesh));

    // Same count, another width: the same range, no new one.
    const int32_t kept = offset;
    // The result tells whether a new range was taken, so rewriting the old one returns false.
    EXPECT_FALSE(MeshUtils::CreateOrUpdateLines(mContext, points, 1, offset, count));
    EXPECT_EQ(offset, kept);
    EXPECT_FLOAT_EQ(Read(offset, 1)[0].y, -1.0f);

    // A pair closer than 1e-5 is skipped.
    offset = -1;
    // The first pair is about 1e-6 long and gives no vertices, which leaves the six of the second
    // pair.
    MeshUtils::CreateOrUpdateLines(mContext, Region{{{1, 1}, {1.000001f, 1}, {0, 0}, {0, 1}}}, 1, offset, count);
    EXPECT_EQ(count, 6);
}

TEST_F(MeshUtilsStrokeTest, SegmentedLineHasNoJoins)
{
    int32_t offset = -1;
    int32_t count = 0;
    MeshUtils::CreateOrUpdateSegmentedLine(mContext, Region{{{0, 0}, {10, 0}, {10, 10}}}, 2, offset, count);
    ASSERT_EQ(count, 12);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    // The second stroke starts square at (10, 0), with x from 8 to 12, and the first ends at x =
    // 10. Neither is extended to fill the corner between them.
    ExpectVertices({mesh.begin() + 6, mesh.end()}, Positions({{12, 0}, {8, 0}, {8, 10}, {12, 0}, {8, 10}, {12, 10}}),
                   1e-5f, false);
    offset = -1;
    MeshUtils::CreateOrUpdateSegmentedLine(mContext, Region{{{4, 4}}}, 2, offset, count);
    EXPECT_EQ(count, 0);
}

TEST_F(MeshUtilsStrokeTest, OutlineCornersAreMitred)
{
    int32_t offset = -1;
    int32_t count = 0;
    // At a mitred corner the two strokes share both points. At (0, 0) these are (1, 1) and (-1,
    // -1), each 1 away from both edge lines and so the square root of 2 from the corner.
    EXPECT_TRUE(MeshUtils::CreateOrUpdateOutline(mContext, kSquare, 1, true, offset, count));
    ASSERT_EQ(count, 24);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    // Each stroke: start right, start left, end left, start right, end left, end right.
    ExpectVertices(mesh,
                   Positions({{1, 1}, {-1, -1}, {-1, 11}, {1, 1}, {-1, 11}, {1, 9},
                              {1, 9}, {-1, 11}, {11, 11}, {1, 9}, {11, 11}, {9, 9},
                              {9, 9}, {11, 11}, {11, -1}, {9, 9}, {11, -1}, {9, 1},
                              {9, 1}, {11, -1}, {-1, -1}, {9, 1}, {-1, -1}, {1, 1}}),
                   1e-4f, false);

    // Without joining the closing corner the last edge ends plain at point 0,
    // while edge 0 still starts mitred.
    EXPECT_FALSE(MeshUtils::CreateOrUpdateOutline(mContext, kSquare, 1, false, offset, count));
    const std::vector<KS::RenderContext::Vertex> open = Read(offset, count);
    // Vertices 18 to 23 are the edge from (10, 0) back to (0, 0). It runs towards negative x, so
    // its left side is y = -1 and its right side y = 1.
    ExpectVertices({open.begin() + 18, open.end()},
                   Positions({{9, 1}, {11, -1}, {0, -1}, {9, 1}, {0, -1}, {0, 1}}), 1e-4f, false);
    ExpectVertices(open, Positions({{1, 1}, {-1, -1}}), 1e-4f, false);
}

TEST_F(MeshUtilsStrokeTest, SharpCornersKeepPlainEndsPastTheMitreLimit)
{
    // An isosceles apex of the given angle at (0, 0), the base far away.
    auto apexMitred = [&](float degrees) {
        const float half = degrees / 2.0f * 0.017453292f;
        // Both sides are 100 long and lean equally away from the y axis, so the angle between them
        // at (0, 0) is twice half. The length keeps the other two corners far from the apex.
        const Region triangle{{{0, 0}, {100 * std::sin(half), 100 * std::cos(half)},
                               {-100 * std::sin(half), 100 * std::cos(half)}}};
        int32_t offset = -1;
        int32_t count = 0;
        MeshUtils::CreateOrUpdateOutline(mContext, triangle, 1, true, offset, count);
        const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
        // Edge 0 starts at the apex: mitred when its start points left the plain ones.
        const Vector2 plain = Vector2{0, 0} - Vector2{-std::cos(half), std::sin(half)};
        // The tolerance only absorbs rounding. At 28.9 degrees a mitre moves the start point from
        // about (0.97, -0.25) to about (0, -4.01).
        return std::fabs(mesh[0].x - plain.x) > 1e-3f || std::fabs(mesh[0].y - plain.y) > 1e-3f;
    };
    EXPECT_TRUE(apexMitred(28.9f));
    EXPECT_FALSE(apexMitred(28.0f));
    EXPECT_TRUE(apexMitred(90.0f));
}

TEST_F(MeshUtilsStrokeTest, StraightPointsAndShortOutlinesUsePlainCorners)
{
    int32_t offset = -1;
    int32_t count = 0;
    // (5, 0) lies between its neighbours: both edges end plain there and meet.
    MeshUtils::CreateOrUpdateOutline(mContext, Region{{{0, 0}, {5, 0}, {10, 0}, {5, 8}}}, 1, true, offset, count);
    ASSERT_EQ(count, 24);
    const std::vector<KS::RenderContext::Vertex> mesh = Read(offset, count);
    // The two edges at (5, 0) lie on one line, so their sides coincide and have no single crossing
    // point. Solving for one would divide by zero and show up here as infinity or NaN.
    for (const auto& vertex : mesh) {
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    }
    // Vertices 4 and 5 are the end of edge 0, left then right. Vertices 6 and 7 below are the
    // start of edge 1, right then left, so the same two points appear swapped.
    ExpectVertices({mesh.begin() + 4, mesh.begin() + 6}, Positions({{5, 1}, {5, -1}}), 1e-4f, false);
    ExpectVertices({mesh.begin() + 6, mesh.begin() + 8}, Positions({{5, -1}, {5, 1}}), 1e-4f, false);

    // Two points: two plain strokes; a repeated point a stroke of no size.
    offset = -1;
    MeshUtils::CreateOrUpdateOutline(mContext, Region{{{0, 0}, {4, 0}}}, 1, true, offset, count);
    ExpectVertices(Read(offset, 6), Positions({{0, -1}, {0, 1}, {4, 1}, {0, -1}, {4, 1}, {4, -1}}), 1e-5f, false);
    offset = -1;
    MeshUtils::CreateOrUpdateOutline(mContext, Region{{{0, 0}, {0, 0}, {3, 3}}}, 1, true, offset, count);
    // The edge between the repeated points has no length and thus no direction to normalise, so
    // only finite positions are asked for.
    for (const auto& vertex : Read(offset, count)) {
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y));
    }
}

TEST_F(MeshUtilsStrokeTest, OffsetPolygonMovesAlongBisectorsAndIsClamped)
{
    struct Case {
        const char* what;
        Region polygon;
        MeshUtils::BorderSide side;
        float distance;
        std::vector<Vector2> expected;
    };
    // An unclamped corner of the square moves by the distance times the square root of 2, so that
    // each edge moves by the distance itself. The clamp limits the length of the corner's move:
    // inside by 8 would need 11.3 but gets 5, half of the 10 to the far edges, which is 3.536 on
    // each axis. In the 2 wide rectangle the limit is 1, or 0.707 on each axis.
    const Case cases[] = {
        {"inside by 1", kSquare, MeshUtils::INSIDE, 1, {{1, 1}, {1, 9}, {9, 9}, {9, 1}}},
        {"outside by 1", kSquare, MeshUtils::OUTSIDE, 1, {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}},
        {"inside by 8: half way to the far edges",
         kSquare,
         MeshUtils::INSIDE,
         8,
         {{3.536f, 3.536f}, {3.536f, 6.464f}, {6.464f, 6.464f}, {6.464f, 3.536f}}},
        {"2 by 10 by 3: half the width",
         Region{{{0, 0}, {0, 10}, {2, 10}, {2, 0}}},
         MeshUtils::INSIDE,
         3,
         {{0.707f, 0.707f}, {0.707f, 9.293f}, {1.293f, 9.293f}, {1.293f, 0.707f}}},
        {"no distance", kSquare, MeshUtils::INSIDE, 0, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"two points", Region{{{0, 0}, {5, 5}}}, MeshUtils::INSIDE, 2, {{0, 0}, {5, 5}}},
        {"empty", Region{}, MeshUtils::OUTSIDE, 2, {}},
    };
    for (const Case& test : cases) {
        const Region moved = MeshUtils::OffsetPolygon(test.polygon, test.side, test.distance);
        ASSERT_EQ(moved.points.size(), test.expected.size()) << test.what;
        for (size_t i = 0; i < test.expected.size(); ++i) {
            EXPECT_NEAR(moved.points[i].x, test.expected[i].x, 1e-3f) << test.what << " " << i;
            EXPECT_NEAR(moved.points[i].y, test.expected[i].y, 1e-3f) << test.what << " " << i;
        }
    }
    // A vertex with a zero-length edge, or one the polygon turns back at.
    EXPECT_EQ(KS::InwardOffsetForVertex(Region{{{0, 0}, {0, 0}, {5, 5}, {5, 0}}}, 1, 1), Vector2::ZERO);
    // Both neighbours of (20, 0) are (10, 0), so its two edges point opposite ways and define no
    // usable bisector. The test fixes no value, only that the result is finite.
    const Vector2 back = KS::InwardOffsetForVertex(Region{{{0, 0}, {10, 0}, {20, 0}, {10, 0}}}, 2, 1);
    EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y));
}

TEST_F(MeshUtilsStrokeTest, BorderRingIsAppendedToACopyOfTheMesh)
{
    // Alpha 0 on the outer ring against white on the inner one makes the border fade out.
    const float colour[4] = {0.25f, 0.5f, 0.75f, 0};
    int32_t offset = -1;
    int32_t count = 0;
    EXPECT_TRUE(MeshUtils::AddBorderToMesh(mContext, kSquare, MeshUtils::INSIDE, 1, colour, offset, count));
    ASSERT_EQ(count, 24);
    const std::vector<KS::RenderContext::Vertex> ring = Read(offset, count);
    // Each edge gives inner start, inner end, outer end, then inner start, outer end, outer start.
    // For INSIDE the polygon itself is the outer ring and the moved copy the inner one, so four
    // edges make 24 vertices.
    ExpectVertices(ring, Positions({{1, 1}, {1, 9}, {0, 10}, {1, 1}, {0, 10}, {0, 0}}), 1e-4f, false);
    const bool outer[6] = {false, false, true, false, true, true};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ring[i].r, outer[i] ? 0.25f : 1.0f) << i;
        EXPECT_EQ(ring[i].a, outer[i] ? 0.0f : 1.0f) << i;
        EXPECT_EQ(ring[i].u, 0.0f);
    }

    // A mesh of its own first: copied to the new range, then the ring.
    int32_t meshOffset = -1;
    int32_t meshCount = 0;
    MeshUtils::TesselatePolygon(mContext, {10, 10}, kSquare, meshOffset, meshCount);
    // Copied out now, because the next call changes meshOffset and meshCount.
    const std::vector<KS::RenderContext::Vertex> before = Read(meshOffset, meshCount);
    const int32_t oldOffset = meshOffset;
    EXPECT_TRUE(MeshUtils::AddBorderToMesh(mContext, kSquare, MeshUtils::OUTSIDE, 2, colour, meshOffset, meshCount));
    EXPECT_NE(meshOffset, oldOffset);
    ASSERT_EQ(meshCount, 6 + 24);
    const std::vector<KS::RenderContext::Vertex> after = Read(meshOffset, meshCount);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(after[i].u, before[i].u);
    }
    // Outside: the polygon is the inner ring.
    ExpectVertices({after.begin() + 6, after.begin() + 9}, Positions({{0, 0}, {0, 10}, {-2, 12}}), 1e-4f, false);

    // Nothing to add: false and the range untouched.
    for (float width : {0.0f, -1.0f}) {
        EXPECT_FALSE(MeshUtils::AddBorderToMesh(mContext, kSquare, MeshUtils::INSIDE, width, colour, meshOffset,
                                                meshCount));
    }
    // Two points enclose no area, so there is no ring to build.
    EXPECT_FALSE(MeshUtils::AddBorderToMesh(mContext, Region{{{0, 0}, {1, 1}}}, MeshUtils::INSIDE, 1, colour,
                                            meshOffset, meshCount));
    // Still the 6 mesh and 24 ring vertices from the last call that succeeded.
    EXPECT_EQ(meshCount, 30);
}

TEST_F(MeshUtilsStrokeTest, CircleIsTriangulatedFromTheTopClockwise)
{
    int32_t offset = -1;
    int32_t count = 0;
    // The rim points are triangulated without a centre vertex, so n points give n - 2 triangles: 4
    // points make 6 vertices, and 64 make 186.
    EXPECT_TRUE(MeshUtils::CreateCircle(mContext, 10, 4, offset, count));
    ASSERT_EQ(count, 6);
    std::vector<Vector2> seen;
    for (const auto& vertex : Read(offset, count)) {
        // The coordinates are not scaled by the radius: with radius 10, u runs from -9.5 to 10.5.
        EXPECT_NEAR(vertex.u, vertex.x + 0.5f, 1e-5f);
        EXPECT_NEAR(vertex.v, 0.5f - vertex.y, 1e-5f);
        // Rounding removes the small errors of the computed rim points, so the corners can be
        // found by equality below.
        seen.push_back({std::round(vertex.x), std::round(vertex.y)});
    }
    // Each corner may turn up anywhere in the mesh; the order of the triangles is not checked.
    for (const Vector2& corner : {Vector2{0, 10}, Vector2{10, 0}, Vector2{0, -10}, Vector2{-10, 0}}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), corner), seen.end()) << corner.x << "," << corner.y;
    }
    offset = -1;
    MeshUtils::CreateCircle(mContext, 10, 64, offset, count);
    EXPECT_EQ(count, 62 * 3);
    offset = -1;
    MeshUtils::CreateCircle(mContext, 10, 0, offset, count);
    EXPECT_EQ(count, 0);
}

} // namespace
