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
    const Vector2 back = Vector2{3, 4}.Rotated(-90.0f);
    EXPECT_NEAR(back.x, -4.0f, 1e-6f);
    EXPECT_NEAR(back.y, 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Vector2(Vector2{3, 4}.Rotated(33.0f)).LengthSquared(), 25.0f);
}

TEST(Vector2Test, DivisionSkipsZeroDivisors)
{
    EXPECT_EQ((Vector2{6, 8}.DividedWhereNonZero({2, 0})), (Vector2{3, 8}));
    EXPECT_EQ((Vector2{6, 8}.Scaled({0.5f, -1})), (Vector2{3, -8}));
}

TEST(RegionTest, CentroidIsTheAverageOfThePoints)
{
    EXPECT_EQ(Region{}.GetCentroid(), Vector2::ZERO);
    EXPECT_EQ((Region{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}}.GetCentroid()), (Vector2{2, 1}));
    // A repeated point counts twice: it is the average, not the area centre.
    EXPECT_EQ((Region{{{0, 0}, {0, 0}, {6, 0}}}.GetCentroid()), (Vector2{2, 0}));
}

TEST(RegionTest, OffsetScaleAndRotationGiveCopies)
{
    const Region square{{{10, 10}, {12, 10}, {12, 12}, {10, 12}}};
    EXPECT_EQ(square.ApplyOffset({1, -2}).points, (std::vector<Vector2>{{11, 8}, {13, 8}, {13, 10}, {11, 10}}));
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
    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{1, 1}, true}, {{3, 1}, true}, {{1, 3}, true}, {{3, 3}, false}, {{5, 1}, false}, {{-1, 1}, false},
        {{1, -1}, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(shape.PointInRegion(test.point), test.inside) << test.point.x << ", " << test.point.y;
    }
    EXPECT_FALSE((Region{{{0, 0}, {4, 4}}}.PointInRegion({2, 2})));
    EXPECT_FALSE(Region{}.PointInRegion({0, 0}));
}

} // namespace
