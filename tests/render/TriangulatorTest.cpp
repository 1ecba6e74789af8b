/*
 * Checks the triangulator by properties of its output rather than by exact index lists, so a
 * different but valid choice of triangles still passes. Simple rings must give the expected
 * triangle count, keep the ring's direction and add up to the ring's area. Repeated points, flat
 * rings, a self-crossing ring and a large circle cover the edge cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Region.h"
#include "render/Triangulator.h"

namespace {

using KS::Region;
using KS::Triangulator;
using KS::Vector2;

// Positive when a, b, c turn counter-clockwise with y pointing up: (0,0), (4,0), (4,4) gives 0.5 *
// (4 * 4 - 0 * 4) = 8. Swapping two corners flips the sign.
float SignedArea(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

struct Case {
    const char* what;
    std::vector<Vector2> points;
    // Number of points minus 2 in each case, so collinear points must stay as corners: the 8-point
    // rectangle expects 6 triangles.
    size_t triangles;
};

TEST(TriangulatorTest, TrianglesCoverThePolygonExactlyOnce)
{
    const Case cases[] = {
        {"convex square, counter-clockwise", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 2},
        {"convex square, clockwise", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 2},
        {"concave L", {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, 4},
        {"concave L, clockwise", {{0, 4}, {2, 4}, {2, 2}, {4, 2}, {4, 0}, {0, 0}}, 4},
        {"arrow with a deep notch", {{0, 0}, {5, 2}, {10, 0}, {5, 10}}, 2},
        {"comb", {{0, 0}, {10, 0}, {10, 5}, {8, 1}, {6, 5}, {4, 1}, {2, 5}, {0, 5}}, 6},
        {"collinear points along the edges", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {3, 6}, {0, 6}, {0, 3}}, 6},
        {"collinear point at a reflex corner", {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {1, 1}, {0, 4}}, 4},
        {"star", {{0, 10}, {2, 3}, {9, 3}, {3, -1}, {6, -8}, {0, -3}, {-6, -8}, {-3, -1}, {-9, 3}, {-2, 3}}, 8},
    };
    for (const Case& test : cases) {
        std::vector<uint32_t> indices;
        Triangulator::Triangulate(test.points, indices);
        // Stops the test on a wrong count, since the loop below reads indices in threes.
        ASSERT_EQ(indices.size(), test.triangles * 3) << test.what;
        const float area = Region{test.points}.GetArea();
        float sum = 0.0f;
        for (size_t i = 0; i < indices.size(); i += 3) {
            ASSERT_LT(indices[i + 2], test.points.size()) << test.what;
            const float triangle =
                SignedArea(test.points[indices[i]], test.points[indices[i + 1]], test.points[indices[i + 2]]);
            // Every triangle keeps the ring's direction: none folds back over another.
            EXPECT_GE(triangle * area, 0.0f) << test.what << " triangle " << i / 3;
            sum += triangle;
        }
        // Both sides are signed, so a clockwise ring needs a negative sum and a negative area. The
        // tolerance grows with the ring: 0.00016 for the 4x4 square.
        EXPECT_NEAR(sum, area, std::fabs(area) * 1e-5f) << test.what;
    }
}

TEST(TriangulatorTest, RepeatedPointsAreDroppedAndFlatRingsGiveNothing)
{
    // Starts filled to show that old contents are replaced, not appended to.
    std::vector<uint32_t> indices{1, 2, 3};
    // The first point repeated at the end and one repeated in the middle.
    Triangulator::Triangulate({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, indices);
    // Six points less two repeats leave four, hence two triangles. Indices still refer to the
    // input positions, so the later copies, 2 and 5, must not appear.
    ASSERT_EQ(indices.size(), 6u);
    for (uint32_t index : indices) {
        EXPECT_NE(index, 2u);
        EXPECT_NE(index, 5u);
    }

    const std::vector<std::vector<Vector2>> empty = {
        {}, {{1, 1}}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{2, 2}, {2, 2}, {2, 2}},
        {{0, 0}, {5, 0}, {0, 0}},
    };
    for (const std::vector<Vector2>& points : empty) {
        // The vector still holds the six indices from above on the first pass, so even an empty
        // ring has to clear it.
        Triangulator::Triangulate(points, indices);
        EXPECT_TRUE(indices.empty()) << points.size() << " points";
    }
}

TEST(TriangulatorTest, ASelfCrossingRingStillEnds)
{
    // A bow tie has no proper triangulation; clipping must still stop with n - 2 triangles.
    std::vector<uint32_t> indices;
    Triangulator::Triangulate({{0, 0}, {4, 4}, {4, 0}, {0, 4}, {-1, 2}}, indices);
    // Five points give 3 triangles; only the count is checked, as areas of a crossing ring partly
    // cancel.
    EXPECT_EQ(indices.size(), 9u);
}

TEST(TriangulatorTest, ManyPointCircleIsAFan)
{
    std::vector<Vector2> circle;
    for (int i = 0; i < 360; ++i) {
        const float angle = float(i) * 0.017453292f;
        // Sine for x and cosine for y start at (0, 100) and run clockwise, so both areas compared
        // below are negative.
        circle.push_back({100.0f * std::sin(angle), 100.0f * std::cos(angle)});
    }
    std::vector<uint32_t> indices;
    Triangulator::Triangulate(circle, indices);
    ASSERT_EQ(indices.size(), 358u * 3);
    float sum = 0.0f;
    for (size_t i = 0; i < indices.size(); i += 3) {
        sum += SignedArea(circle[indices[i]], circle[indices[i + 1]], circle[indices[i + 2]]);
    }
    // The area is about 31,414 in size, so a tolerance of 1 leaves room for float rounding over
    // 358 additions.
    EXPECT_NEAR(sum, Region{circle}.GetArea(), 1.0f);
}

} // namespace
