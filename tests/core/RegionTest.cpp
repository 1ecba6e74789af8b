/*
 * Sets out the plane geometry of a region, an ordered list of points whose last one joins the
 * first. The vector tests fix the turning sense, from +y towards +x, that the region rotations
 * follow too. Transforms return new regions, so a test can keep one constant square and derive its
 * cases from it. The order of the points carries meaning: it decides the sign of the area and
 * whether two regions are equal. Empty, one-point and two-point regions appear among the cases
 * because they enclose nothing, yet still need a defined answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Region.h"
#include "core/Vector2.h"

namespace {

using KS::Region;
using KS::Vector2;

TEST(Vector2Test, RotationTurnsFromPlusYTowardsPlusX)
{
    // (0, 1) at 90 degrees points along +x; 0 is skipped, so it is exact.
    const Vector2 up{0, 1};
    EXPECT_EQ(up.Rotated(0.0f), up);
    const Vector2 turned = up.Rotated(90.0f);
    EXPECT_FLOAT_EQ(turned.x, 1.0f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
    // A negative angle turns the other way: (x, y) at -90 degrees becomes (-y, x), so (3, 4) gives
    // (-4, 3).
    const Vector2 back = Vector2{3, 4}.Rotated(-90.0f);
    EXPECT_NEAR(back.x, -4.0f, 1e-6f);
    EXPECT_NEAR(back.y, 3.0f, 1e-6f);
    // A turn keeps the length at any angle: 3 * 3 + 4 * 4 = 25.
    EXPECT_FLOAT_EQ(Vector2(Vector2{3, 4}.Rotated(33.0f)).LengthSquared(), 25.0f);
}

TEST(Vector2Test, DivisionSkipsZeroDivisors)
{
    // Each axis is handled alone: 6 / 2 = 3, while the 8 stays as it is because its divisor is 0.
    EXPECT_EQ((Vector2{6, 8}.DividedWhereNonZero({2, 0})), (Vector2{3, 8}));
    EXPECT_EQ((Vector2{6, 8}.Scaled({0.5f, -1})), (Vector2{3, -8}));
}

TEST(RegionTest, CentroidIsTheAverageOfThePoints)
{
    // With no points there is no count to divide by, so the answer is zero by definition.
    EXPECT_EQ(Region{}.GetCentroid(), Vector2::ZERO);
    EXPECT_EQ((Region{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}}.GetCentroid()), (Vector2{2, 1}));
    // A repeated point counts twice: it is the average, not the area centre.
    EXPECT_EQ((Region{{{0, 0}, {0, 0}, {6, 0}}}.GetCentroid()), (Vector2{2, 0}));
}

TEST(RegionTest, OffsetScaleAndRotationGiveCopies)
{
    const Region square{{{10, 10}, {12, 10}, {12, 12}, {10, 12}}};
    EXPECT_EQ(square.ApplyOffset({1, -2}).points, (std::vector<Vector2>{{11, 8}, {13, 8}, {13, 10}, {11, 10}}));
    // Scaling is about the origin, not the centroid: (10, 10) goes to (20, 5), so the square moves
    // as well as changing shape.
    EXPECT_EQ(square.ApplyScale({2, 0.5f}).points, (std::vector<Vector2>{{20, 5}, {24, 5}, {24, 6}, {20, 6}}));
    // About the centroid (11, 11), so the square keeps its place; far from 0
    // the residue of cos 90 rounds away.
    EXPECT_EQ(square.ApplyRotation(90.0f).points, (std::vector<Vector2>{{10, 12}, {10, 10}, {12, 10}, {12, 12}}));
    EXPECT_EQ(square.ApplyRotation(0.0f), square);
    EXPECT_EQ(square.points.front(), (Vector2{10, 10}));
}

TEST(RegionTest, PointInRegionByCrossingParity)
{
    // A concave "L": the notch at the top right is outside.
    const Region shape{{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}};
    // Serves the points that lie exactly on an edge. With top and right inside and bottom and left
    // outside, a point within the shared edge of two adjoining squares belongs to just one of
    // them.
    const Region square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    struct Case {
        const Region* region;
        Vector2 point;
        bool inside;
    };
    // A point is inside when a ray from it crosses the outline an odd number of times. From (3, 3)
    // in the "L", a ray to the left crosses x = 2 and x = 0, and one to the right crosses nothing:
    // both even, so outside.
    const Case cases[] = {
        {&shape, {1, 1}, true}, {&shape, {3, 1}, true}, {&shape, {1, 3}, true}, {&shape, {3, 3}, false},
        {&shape, {5, 1}, false}, {&shape, {-1, 1}, false}, {&shape, {1, -1}, false},
        // Top and right edges are inside, bottom and left edges outside.
        {&square, {1, 2}, true}, {&square, {2, 1}, true}, {&square, {1, 0}, false}, {&square, {0, 1}, false},
        {&square, {1, 1}, true}, {&square, {3, 1}, false},
        // A ray through the vertex (2, 2) of the notch counts it once.
        {&shape, {1, 2}, true},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.region->PointInRegion(test.point), test.inside) << test.point.x << ", " << test.point.y;
    }
    // Two points enclose nothing, so even the middle of the segment between them is outside.
    EXPECT_FALSE((Region{{{0, 0}, {4, 4}}}.PointInRegion({2, 2})));
    EXPECT_FALSE((Region{{{0, 0}}}.PointInRegion({0, 0})));
    EXPECT_FALSE(Region{}.PointInRegion({0, 0}));
}

TEST(RegionTest, AreaKeepsTheWindingSign)
{
    struct Case {
        Region region;
        float area;
    };
    // With +y up, counter-clockwise order gives a positive area and the same corners listed
    // backwards a negative one. The "L" is a 4 by 4 square less a 2 by 2 notch: 16 - 4 = 12. Fewer
    // than three points give 0.
    const Case cases[] = {
        {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 1.0f},
        {{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, -1.0f},
        {{{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}}, 12.0f},
        {{{{0, 0}, {5, 5}}}, 0.0f},
        {{{{3, 3}}}, 0.0f},
        {{}, 0.0f},
    };
    for (const Case& test : cases) {
        EXPECT_FLOAT_EQ(test.region.GetArea(), test.area);
    }
}

TEST(RegionTest, ExtentsAndSize)
{
    // Starting from 9 shows that an empty region writes both results instead of leaving the
    // caller's values.
    Vector2 min{9, 9};
    Vector2 max{9, 9};
    Region{}.GetExtents(min, max);
    EXPECT_EQ(min, Vector2::ZERO);
    EXPECT_EQ(max, Vector2::ZERO);
    EXPECT_EQ(Region{}.GetSize(), Vector2::ZERO);
    EXPECT_EQ((Region{{{5, 7}}}.GetSize()), Vector2::ZERO);

    // All negative: the box starts at the first point, not at (0, 0).
    const Region region{{{-3, -1}, {-8, -4}, {-5, -2}}};
    region.GetExtents(min, max);
    EXPECT_EQ(min, (Vector2{-8, -4}));
    EXPECT_EQ(max, (Vector2{-3, -1}));
    // The size is max - min on each axis: -3 - (-8) = 5 and -1 - (-4) = 3.
    EXPECT_EQ(region.GetSize(), (Vector2{5, 3}));
}

TEST(RegionTest, EqualsWithinATenThousandthInOrder)
{
    const Region square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    struct Case {
        Region other;
        bool equal;
        const char* what;
    };
    // Points are compared pair by pair at the same index. "another start point" has the same
    // corners and winding as the square but begins at (2, 0), so already its first pair differs.
    const Case cases[] = {
        {square.ApplyOffset({0.00005f, 0}), true, "0.00005 apart"},
        {square.ApplyOffset({0.0002f, 0}), false, "0.0002 apart"},
        {{{{0, 2}, {2, 2}, {2, 0}, {0, 0}}}, false, "reversed"},
        {{{{2, 0}, {2, 2}, {0, 2}, {0, 0}}}, false, "another start point"},
        {{{{0, 0}, {2, 0}, {2, 2}}}, false, "fewer points"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(square.Equals(test.other), test.equal) << test.what;
    }
    EXPECT_TRUE(Region{}.Equals(Region{}));
}

TEST(RegionTest, IntersectsNeedsOverlapNotTouch)
{
    const Region square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    struct Case {
        Region other;
        bool intersects;
        const char* what;
    };
    // Neither corners nor edges decide this alone. A region wholly inside crosses no edge and is
    // found only by a point in the other; the band from x = -1 to 3 has no corner in the square,
    // nor the square one in it, and is found only by crossing edges.
    const Case cases[] = {
        {square.ApplyOffset({2, 0}), false, "sharing an edge"},
        {square.ApplyOffset({2, -2}), false, "sharing a vertex"},
        {{{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}}, true, "inside, no edge crossings"},
        {{{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}}, true, "around it"},
        {{{{-1, 0.5f}, {3, 0.5f}, {3, 1.5f}, {-1, 1.5f}}}, true, "edges cross, no first point inside"},
        {square.ApplyOffset({5, 0}), false, "apart"},
        {{}, false, "empty"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(square.Intersects(test.other), test.intersects) << test.what;
        // Asked both ways because containment changes sides: what lies around the square has the
        // square inside it.
        EXPECT_EQ(test.other.Intersects(square), test.intersects) << test.what << " (swapped)";
    }
}

TEST(RegionTest, IntersectsLineSegmentGivesTheCrossingNearestTheStart)
{
    const Region square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    struct Case {
        Vector2 a, b;
        bool hits;
        Vector2 hit;
        const char* what;
    };
    // The line at y = 1 meets the square at x = 0 and x = 2, and the one nearer to a wins, so
    // swapping the ends changes the hit. Along the left edge the parallel edge gives no single
    // crossing; the bottom and top edges give (0, 0) and (0, 2), and the first is nearer to (0,
    // -1).
    const Case cases[] = {
        {{-1, 1}, {3, 1}, true, {0, 1}, "through both sides, from the left"},
        {{3, 1}, {-1, 1}, true, {2, 1}, "through both sides, from the right"},
        {{1, 1}, {1, 5}, true, {1, 2}, "from inside out the top"},
        {{0, -1}, {0, 3}, true, {0, 0}, "along the left edge: only the crossing edges count"},
        {{3, 3}, {5, 5}, false, {7, 7}, "away from it"},
        {{0.5f, 0.5f}, {1.5f, 1.5f}, false, {7, 7}, "wholly inside"},
    };
    for (const Case& test : cases) {
        // No case crosses at (7, 7), so finding it afterwards shows that a miss left the caller's
        // value alone.
        Vector2 hit{7, 7};
        EXPECT_EQ(square.IntersectsLineSegment(test.a, test.b, hit), test.hits) << test.what;
        EXPECT_NEAR(hit.x, test.hit.x, 1e-5f) << test.what;
        EXPECT_NEAR(hit.y, test.hit.y, 1e-5f) << test.what;
    }
    Vector2 untouched{7, 7};
    // A single point has no edge to cross, although this segment runs right through it.
    EXPECT_FALSE((Region{{{0, 0}}}.IntersectsLineSegment({-1, 0}, {1, 0}, untouched)));
    EXPECT_EQ(untouched, (Vector2{7, 7}));
}

TEST(RegionTest, ClosestPointOnEdge)
{
    struct Case {
        Region region;
        Vector2 point;
        Vector2 expected;
        const char* what;
    };
    // From (3, 2) the right edge is 1 away and the others 2 or more. In the triangle, (1, 3)
    // projects onto the diagonal at (1 + 3) / 2 = 2 on both axes; its repeated (0, 0) makes an
    // edge of length 0, for which a projection would divide by 0. An empty region hands back the
    // point asked about.
    const Case cases[] = {
        {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {1, -3}, {1, 0}, "below the bottom edge"},
        {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {-2, 2}, {0, 2}, "on the closing edge's side"},
        {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {3, 2}, {4, 2}, "from inside"},
        {{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}}, {1, 3}, {2, 2}, "a zero-length closing edge"},
        {{{{5, 6}}}, {0, 0}, {5, 6}, "a single point"},
        {{}, {8, 9}, {8, 9}, "empty"},
    };
    for (const Case& test : cases) {
        const Vector2 closest = test.region.ClosestPointOnEdge(test.point);
        EXPECT_NEAR(closest.x, test.expected.x, 1e-5f) << test.what;
        EXPECT_NEAR(closest.y, test.expected.y, 1e-5f) << test.what;
    }
    EXPECT_EQ(Region{}.ClosestPointOnSegment({3, 3}, {1, 1}, {1, 1}), (Vector2{1, 1}));
    // (9, 3) projects to x = 9, beyond the segment, so the answer is held to its end at x = 4.
    EXPECT_EQ(Region{}.ClosestPointOnSegment({9, 3}, {0, 0}, {4, 0}), (Vector2{4, 0}));
}

TEST(RegionTest, RotationIsClockwiseAboutTheCentre)
{
    const Region square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    // About (1, 1) the corner (0, 0) has the offset (-1, -1), which turns to (-1, 1) and lands on
    // (0, 2). The outline looks the same, but each index now holds another corner.
    const Region turned = square.ApplyRotation(90.0f);
    EXPECT_TRUE(turned.Equals(Region{{{0, 2}, {0, 0}, {2, 0}, {2, 2}}}));
    // About the origin (0, 0) a quarter turn moves (2, 0) to (0, -2).
    const Region aboutCorner = square.ApplyRotationWithCentroid(90.0f, {0, 0});
    EXPECT_TRUE(aboutCorner.Equals(Region{{{0, 0}, {0, -2}, {2, -2}, {2, 0}}}));
    EXPECT_TRUE(Region{}.ApplyRotation(45.0f).points.empty());
    // Far from the origin the sums in double keep the turn exact to float.
    const Region far = square.ApplyOffset({100000, 100000}).ApplyRotation(180.0f);
    EXPECT_TRUE(far.Equals(Region{{{100002, 100002}, {100000, 100002}, {100000, 100000}, {100002, 100000}}}));
}

TEST(RegionTest, InflateAndAlignCentroid)
{
    // The centroid of this triangle is (1, 1): (1, 0) keeps its x.
    const Region triangle{{{0, 0}, {3, 0}, {0, 3}}};
    EXPECT_EQ(triangle.Inflate(1).points, (std::vector<Vector2>{{-1, -1}, {4, -1}, {-1, 4}}));
    // The centroid here is (1, 0). Each axis moves by the amount, away from the centroid's value
    // on that axis, so (1, 2) has no x to move and becomes (1, 2.5). With -2, (0, 0) passes the
    // centre and ends at (2, 0).
    const Region withMiddle{{{0, 0}, {1, 2}, {2, 0}, {1, -2}}};
    EXPECT_EQ(withMiddle.Inflate(0.5f).points, (std::vector<Vector2>{{-0.5f, 0}, {1, 2.5f}, {2.5f, 0}, {1, -2.5f}}));
    // Negative pulls inwards and may cross the centroid.
    EXPECT_EQ(withMiddle.Inflate(-2).points, (std::vector<Vector2>{{2, 0}, {1, 0}, {0, 0}, {1, 0}}));

    const Region aligned = triangle.AlignCentroid({10, -5});
    EXPECT_EQ(aligned.GetCentroid(), (Vector2{10, -5}));
    EXPECT_EQ(aligned.points.size(), 3u);
    // Every point moves by (10, -5) - (1, 1) = (9, -6), so the differences between points stay.
    EXPECT_EQ(aligned.points[1] - aligned.points[0], (Vector2{3, 0}));
    EXPECT_EQ(triangle.points[0], Vector2::ZERO);
}

TEST(RegionTest, PointsOutsideTheListReadAsZero)
{
    const Region region{{{3, 4}}};
    EXPECT_EQ(region.GetPoint(0), (Vector2{3, 4}));
    // Index 1 is the first past the end of a one-point list.
    EXPECT_EQ(region.GetPoint(1), Vector2::ZERO);
}

} // namespace
