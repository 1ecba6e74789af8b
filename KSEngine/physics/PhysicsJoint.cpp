/*
 * Builds distance and revolute joints between two bodies and hands out ids for them. Both creators
 * run the same path: Connect checks the bodies and anchors and fills the common part of the Box2D
 * definition, the creator adds its lengths or angles, and Register makes the joint and its record.
 * Connect must succeed before anything else, since the later steps use the bodies and the world
 * untested.
 */
#include "physics/PhysicsJoint.h"

#include <algorithm>

#include "physics/PhysicsRegistry.h"
#include "physics/PhysicsValues.h"

namespace KS {

namespace {

using Registry = PhysicsRegistry;

// The common part of a joint definition; false when the bodies or anchors do not do.
bool Connect(const PhysicsBodyId& a, const PhysicsBodyId& b, const Vector2& anchorA, const Vector2& anchorB,
             bool collideConnected, b2JointDef& out, b2Vec2& localA, b2Vec2& localB)
{
    Registry::Body* first = Registry::Find(a);
    Registry::Body* second = Registry::Find(b);
    Vector2 clampedA;
    Vector2 clampedB;
    // Equal record pointers mean both ids name one body, which cannot be joined to itself. Nothing
    // is written to the outputs on refusal.
    if (first == nullptr || second == nullptr || first == second || a.world0 != b.world0 ||
        !PhysicsValues::Clamp(anchorA, clampedA) || !PhysicsValues::Clamp(anchorB, clampedB)) {
        return false;
    }
    out.bodyA = first->body;
    out.bodyB = second->body;
    out.collideConnected = collideConnected;
    localA = Registry::ToLibrary(clampedA);
    localB = Registry::ToLibrary(clampedB);
    return true;
}

// Needs the world0 of a body that Connect accepted, because the world found here is used without a
// null test. The default record describes a joint without a spring.
PhysicsJointId Register(b2JointDef& def, uint16_t world0, Registry::Joint record = Registry::Joint{})
{
    Registry::World* world = Registry::FindWorld0(world0);
    record.joint = world->world->CreateJoint(&def);
    record.world0 = world0;
    uint16_t generation = 0;
    const int32_t index1 = Registry::Joints().Allocate(record, generation);
    record.joint->GetUserData().pointer = uintptr_t(index1);
    return PhysicsJointId{index1, world0, generation};
}

// A length that is zero, negative or not finite becomes kMinExtent, so a joint never gets a length
// below that.
float Length(float value)
{
    float clamped = 0.0f;
    return PhysicsValues::Clamp(value, clamped) ? std::max(clamped, PhysicsValues::kMinExtent) : PhysicsValues::kMinExtent;
}

// A number that is not finite counts as 0.
float Number(float value)
{
    float clamped = 0.0f;
    return PhysicsValues::Clamp(value, clamped) ? clamped : 0.0f;
}

} // namespace

PhysicsJointId PhysicsJoint::CreateDistance(const PhysicsDistanceJointDef& def)
{
    b2DistanceJointDef joint;
    if (!Connect(def.bodyA, def.bodyB, def.localAnchorA, def.localAnchorB, def.collideConnected, joint,
                 joint.localAnchorA, joint.localAnchorB)) {
        return PhysicsJointId{};
    }
    joint.length = Length(def.length);
    // The library's joint is a rod only when its limits meet; apart, it
    // leaves the length free between them and a spring pulls toward it.
    joint.minLength = joint.length;
    joint.maxLength = joint.length;
    Registry::Joint record;
    if (def.enableSpring) {
        record.spring = true;
        record.springHertz = PhysicsValues::NonNegative(def.hertz);
        record.springDampingRatio = PhysicsValues::NonNegative(def.dampingRatio);
        // Turns frequency and damping ratio into stiffness and damping from the masses the two
        // bodies have now, so Connect must already have set them. The record keeps the original
        // pair because the result depends on those masses.
        b2LinearStiffness(joint.stiffness, joint.damping, record.springHertz, record.springDampingRatio, joint.bodyA,
                          joint.bodyB);
        // Without a limit, the spring may stretch over the widest range allowed here. A limit is
        // read only for a joint with a spring; a rod keeps its single length.
        joint.minLength = PhysicsValues::kMinExtent;
        joint.maxLength = PhysicsValues::kLimit;
        if (def.enableLimit) {
            const float a = Length(def.minLength);
            const float b = Length(def.maxLength);
            // Limits of 5 and 2 end up as 2 and 5.
            joint.minLength = std::min(a, b);
            joint.maxLength = std::max(a, b);
        }
    }
    return Register(joint, def.bodyA.world0, record);
}

// The reference angle makes the joint start at 0: with A at 0.2 and B at 0.5 radians it is 0.3,
// and the limits are measured from there.
PhysicsJointId PhysicsJoint::CreateRevolute(const PhysicsRevoluteJointDef& def)
{
    b2RevoluteJointDef joint;
    if (!Connect(def.bodyA, def.bodyB, def.localAnchorA, def.localAnchorB, def.collideConnected, joint,
                 joint.localAnchorA, joint.localAnchorB)) {
        return PhysicsJointId{};
    }
    // Angles, and so the limits, count from how the bodies stand when joined.
    joint.referenceAngle = joint.bodyB->GetAngle() - joint.bodyA->GetAngle();
    joint.enableLimit = def.enableLimit;
    // Sorted like the distance limits: 0.5 and -0.5 become -0.5 and 0.5.
    joint.lowerAngle = std::min(Number(def.lowerAngle), Number(def.upperAngle));
    joint.upperAngle = std::max(Number(def.lowerAngle), Number(def.upperAngle));
    return Register(joint, def.bodyA.world0);
}

void PhysicsJoint::Destroy(const PhysicsJointId& id)
{
    Registry::Joint* record = Registry::Find(id);
    Registry::World* world = record != nullptr ? Registry::FindWorld0(record->world0) : nullptr;
    if (world == nullptr) {
        return;
    }
    world->world->DestroyJoint(record->joint);
    // Box2D tells its destruction listener only of joints that go with a body, so an explicit
    // destroy has to free the slot itself.
    Registry::Joints().Free(id.index1);
}

bool PhysicsJoint::IsValid(const PhysicsJointId& id)
{
    return Registry::Find(id) != nullptr;
}

} // namespace KS
