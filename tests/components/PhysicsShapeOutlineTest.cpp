/*
 * Places one shape at a time on an object at the origin and checks the outline its component
 * returns: the number of points, where the first one lies and how far they reach. The first point
 * catches an outline that starts elsewhere or is turned over, the extents one of the wrong size.
 * All cases share one scene, but each has its own object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "components/PhysicsScene.h"
#include "components/PhysicsShapeComponent.h"
#include "core/Region.h"

namespace {

using KS::Handle;
using KS::PhysicsShapeComponent;
using KS::Vector2;

struct OutlineCase {
    const char* name;
    int32_t kind;
    Vector2 size;
    size_t points;
    Vector2 first;
};

// Outlines in world units about (0, 0), as the editor draws them; none leaves the half sizes.
TEST(PhysicsShapeOutlineTest, EachShapeHasItsOutline)
{
    const float corner = 100.0f / 12.0f;
    // The 200 x 100 rounded rectangle starts at 100 - 8.33 = 91.67. A capsule's radius is half its
    // shorter side, so the straight part of the 300 long ones ends at 150 - 50 = 100.
    const OutlineCase cases[] = {
        {"sphere of radius 50", PhysicsShapeComponent::kSphere, {100.0f, 100.0f}, 36, {0.0f, 50.0f}},
        {"rectangle", PhysicsShapeComponent::kRectangle, {200.0f, 100.0f}, 4, {-100.0f, -50.0f}},
        {"rounded rectangle", PhysicsShapeComponent::kRoundedRectangle, {200.0f, 100.0f}, 32,
         {100.0f - corner, -50.0f}},
        {"upright capsule", PhysicsShapeComponent::kCapsule, {100.0f, 300.0f}, 32, {50.0f, -100.0f}},
        {"lying capsule", PhysicsShapeComponent::kCapsule, {300.0f, 100.0f}, 32, {-100.0f, -50.0f}},
        {"unknown kind", 9, {100.0f, 100.0f}, 0, {}},
    };
    PhysicsScene scene;
    for (const OutlineCase& shape : cases) {
        SCOPED_TRACE(shape.name);
        Handle<KS::GameObject> object = scene.AddObject({0.0f, 0.0f});
        Handle<PhysicsShapeComponent> component = PhysicsScene::AddShape(object, shape.kind, shape.size);
        const KS::Region outline = component->GetShapeAsRegion(object);
        ASSERT_EQ(outline.points.size(), shape.points);
        // Without points there is no points[0] to read below.
        if (shape.points == 0) {
            continue;
        }
        EXPECT_NEAR(outline.points[0].x, shape.first.x, 1e-3f);
        EXPECT_NEAR(outline.points[0].y, shape.first.y, 1e-3f);
        Vector2 low;
        Vector2 high;
        outline.GetExtents(low, high);
        EXPECT_NEAR(high.x - low.x, shape.size.x, 0.01f);
        EXPECT_NEAR(high.y - low.y, shape.size.y, 0.01f);
    }
}

} // namespace
