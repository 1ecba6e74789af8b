/*
 * Checks the plane geometry helpers of Vector2 on small cases that can be worked out by hand. Most
 * tests loop over a table whose rows include the degenerate input: zero vectors, parallel lines,
 * touching ends and a segment of no length. Results that come from division or trigonometry are
 * compared with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Vector2.h"

namespace {

using KS::Vector2;

// The angle runs from the vector it is called on to the argument, in degrees, positive when
// turning from +x toward +y. A zero vector on either side gives 0.
TEST(Vector2Test, AngleToIsSignedCounterClockwise)
{
    struct Case {
        Vector2 from;
        Vector2 to;
        float degrees;
    };
    const Case cases[] = {
        {{1, 0}, {0, 1}, 90.0f},
        {{0, 1}, {1, 0}, -90.0f},
        {{1, 0}, {-1, 0}, 180.0f},  // the half turn is +180, never -180
        {{1, 0}, {1, 1}, 45.0f},
        {{0, 0}, {1, 0}, 0.0f},
        {{2, 3}, {0, 0}, 0.0f},
    };
    for (const Case& test : cases) {
        EXPECT_NEAR(test.from.AngleTo(test.to), test.degrees, 1e-4f) << test.from.x << "," << test.from.y;
    }
}

TEST(Vector2Test, IntersectionOfTwoInfiniteLines)
{
    // Beyond both segments: the lines are infinite.
    const Vector2 crossing = Vector2::Intersection({0, 0}, {1, 1}, {4, 0}, {3, 1});
    // The lines are y = x and x + y = 4, which meet at (2, 2), past the end of both given pairs of
    // points.
    EXPECT_FLOAT_EQ(crossing.x, 2.0f);
    EXPECT_FLOAT_EQ(crossing.y, 2.0f);
    const Vector2 axes = Vector2::Intersection({-5, 3}, {5, 3}, {7, -1}, {7, 1});
    EXPECT_FLOAT_EQ(axes.x, 7.0f);
    EXPECT_FLOAT_EQ(axes.y, 3.0f);
    // Parallel lines divide by zero; callers test that themselves.
    const Vector2 parallel = Vector2::Intersection({0, 0}, {1, 0}, {0, 1}, {1, 1});
    // It is enough that one coordinate is infinite or not a number; which one depends on the
    // direction of the lines.
    EXPECT_FALSE(std::isfinite(parallel.x) && std::isfinite(parallel.y));
}

// Only a crossing inside both segments counts. Touching, overlapping along one line and being
// parallel all answer false.
TEST(Vector2Test, SegmentsIntersectOnlyWhenTheyProperlyCross)
{
    struct Case {
        Vector2 p1, p2, p3, p4;
        bool crosses;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "an X"},
        {{0, 0}, {2, 0}, {2, 0}, {2, 2}, false, "meeting at an end point"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 2}, false, "one end touching the other segment"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, "collinear overlap"},
        {{0, 0}, {1, 1}, {3, 0}, {2, 1}, false, "lines cross beyond the segments"},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, "parallel"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Vector2::SegmentsIntersect(test.p1, test.p2, test.p3, test.p4), test.crosses) << test.what;
    }
}

TEST(Vector2Test, CrossProductSignGivesTheTurn)
{
    // The value is twice the signed area of the triangle: (0,0), (1,0), (1,-2) has area 1 and
    // turns right, which gives -2.
    EXPECT_FLOAT_EQ(Vector2::CrossProduct({0, 0}, {1, 0}, {1, 1}), 1.0f);    // left turn
    EXPECT_FLOAT_EQ(Vector2::CrossProduct({0, 0}, {1, 0}, {1, -2}), -2.0f);  // right turn
    EXPECT_FLOAT_EQ(Vector2::CrossProduct({0, 0}, {1, 0}, {5, 0}), 0.0f);    // straight on
}

TEST(Vector2Test, ClosestPointOnLineClampsToTheSegment)
{
    struct Case {
        Vector2 a, b, p, expected;
    };
    // In the second row the point projects to 15 on a segment of length 10, so the answer stops at
    // the end, (10, 0).
    const Case cases[] = {
        {{0, 0}, {10, 0}, {4, 3}, {4, 0}},
        {{0, 0}, {10, 0}, {15, 3}, {10, 0}},   // beyond b
        {{0, 0}, {10, 0}, {-3, -3}, {0, 0}},   // before a
        {{2, 2}, {2, 2}, {7, 9}, {2, 2}},      // a point segment
        {{0, 0}, {0, 10}, {-1, 6}, {0, 6}},    // a zero x component stays undivided
    };
    for (const Case& test : cases) {
        const Vector2 closest = Vector2::ClosestPointOnLine(test.a, test.b, test.p);
        EXPECT_NEAR(closest.x, test.expected.x, 1e-5f);
        EXPECT_NEAR(closest.y, test.expected.y, 1e-5f);
    }
}

} // namespace
