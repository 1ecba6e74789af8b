#pragma once

#include <cmath>
#include <cstdint>

#include "core/Vector2.h"
#include "physics/PhysicsIds.h"

namespace KS {

// Everything here is in physics units: metres, seconds, kilograms, radians
// counter-clockwise.

// A rotation as its cosine and sine.
struct PhysicsRotation {
    float c = 1.0f;
    float s = 0.0f;

    static PhysicsRotation FromAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
    float Angle() const { return std::atan2(s, c); }
    Vector2 Apply(const Vector2& v) const { return {c * v.x - s * v.y, s * v.x + c * v.y}; }
};

// The same numbers as the physics library's own.
enum class PhysicsBodyType : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2 };

// Which motions of a body the solver may not change.
struct PhysicsMotionLocks {
    bool linearX = false;
    bool linearY = false;
    bool angular = false;
};

// Two shapes touch when each one's category is in the other's mask, unless
// they share a group: a positive group always touches, a negative one never.
// The world underneath keeps 16 category bits.
struct PhysicsFilter {
    static constexpr uint64_t kDefaultCategory = 1;
    static constexpr uint64_t kAll = ~uint64_t(0);

    uint64_t categoryBits = kDefaultCategory;
    uint64_t maskBits = kAll;
    int32_t groupIndex = 0;
};

struct PhysicsWorldDef {
    Vector2 gravity{0.0f, -10.0f};
};

struct PhysicsBodyDef {
    PhysicsBodyType type = PhysicsBodyType::kStatic;
    Vector2 position;
    PhysicsRotation rotation;
    float gravityScale = 1.0f;
    bool enabled = true;
};

struct PhysicsShapeDef {
    float density = 1.0f;  // kilograms per square metre; 0 or less, or not finite, weighs nothing
    float friction = 0.6f;
    float restitution = 0.0f;
    PhysicsFilter filter;
};

struct PhysicsCircle {
    Vector2 center;
    float radius = 0.0f;
};

// A box of half sizes about a centre, turned by a rotation, with corners
// rounded by a radius added around it (0 for square corners).
struct PhysicsBox {
    Vector2 halfSize;
    Vector2 center;
    PhysicsRotation rotation;
    float radius = 0.0f;
};

// Two half discs joined by the rectangle between their centres.
struct PhysicsCapsule {
    Vector2 center1;
    Vector2 center2;
    float radius = 0.0f;
};

struct PhysicsDistanceJointDef {
    PhysicsBodyId bodyA;
    PhysicsBodyId bodyB;
    Vector2 localAnchorA;
    Vector2 localAnchorB;
    float length = 1.0f;
    // Without a spring the joint is a rod of its length.
    bool enableSpring = false;
    float hertz = 0.0f;
    float dampingRatio = 0.0f;
    // Keeps the length between the two, which may come in either order.
    bool enableLimit = false;
    float minLength = 0.0f;
    float maxLength = 1e6f;
    bool collideConnected = false;
};

struct PhysicsRevoluteJointDef {
    PhysicsBodyId bodyA;
    PhysicsBodyId bodyB;
    Vector2 localAnchorA;
    Vector2 localAnchorB;
    // The angle of B relative to A, limited between the two, in either order.
    bool enableLimit = false;
    float lowerAngle = 0.0f;
    float upperAngle = 0.0f;
    bool collideConnected = false;
};

struct PhysicsRayResult {
    PhysicsShapeId shape;  // null on a miss
    Vector2 point;
    Vector2 normal;
    float fraction = 0.0f;
    bool hit = false;
};

} // namespace KS
