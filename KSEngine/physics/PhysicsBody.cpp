/*
 * Creates, moves, reads and destroys Box2D bodies for callers who hold only ids. A call first
 * finds the registry's record for its id, and a failed lookup ends it with a neutral result;
 * numbers from the caller go through PhysicsValues before Box2D sees them. Create ties body and
 * record together through the slot number in the body's user data, and Destroy undoes both sides.
 * Motion locks live partly in the record and partly in the world's lockedBodies list, so
 * SetMotionLocks, SetTransform and Destroy must keep the two in step.
 */
#include "physics/PhysicsBody.h"

#include <algorithm>

#include "physics/PhysicsRegistry.h"
#include "physics/PhysicsValues.h"

namespace KS {

namespace {

using Registry = PhysicsRegistry;

b2Body* BodyOf(const PhysicsBodyId& id)
{
    Registry::Body* record = Registry::Find(id);
    return record != nullptr ? record->body : nullptr;
}

// The body, and the value clamped; null when either is missing.
b2Body* BodyFor(const PhysicsBodyId& id, const Vector2& value, b2Vec2& out)
{
    Vector2 clamped;
    if (!PhysicsValues::Clamp(value, clamped)) {
        return nullptr;
    }
    // Written before the id is checked, so only a non-null result tells the caller that the body
    // is there as well.
    out = Registry::ToLibrary(clamped);
    return BodyOf(id);
}
b2Body* BodyFor(const PhysicsBodyId& id, float value, float& out)
{
    return PhysicsValues::Clamp(value, out) ? BodyOf(id) : nullptr;
}

// SetMotionLocks compares this for the old and new locks to decide whether the body enters or
// leaves the world's list.
bool HasLock(const PhysicsMotionLocks& locks)
{
    return locks.linearX || locks.linearY || locks.angular;
}

} // namespace

PhysicsBodyId PhysicsBody::Create(const PhysicsWorldId& world, const PhysicsBodyDef& def)
{
    Registry::World* owner = Registry::Find(world);
    Vector2 position;
    if (owner == nullptr || !PhysicsValues::Clamp(def.position, position)) {
        return PhysicsBodyId{};
    }
    b2BodyDef libraryDef;
    switch (def.type) {
    case PhysicsBodyType::kKinematic: libraryDef.type = b2_kinematicBody; break;
    case PhysicsBodyType::kDynamic: libraryDef.type = b2_dynamicBody; break;
    // A type outside the enum also becomes a static body.
    default: libraryDef.type = b2_staticBody; break;
    }
    libraryDef.position = Registry::ToLibrary(position);
    libraryDef.angle = PhysicsValues::Angle(def.rotation);
    float gravityScale = 1.0f;
    // A gravity scale that cannot be used falls back to 1, whereas a bad position refuses the
    // whole body.
    libraryDef.gravityScale = PhysicsValues::Clamp(def.gravityScale, gravityScale) ? gravityScale : 1.0f;
    libraryDef.enabled = def.enabled;

    Registry::Body record;
    // World ids count slots from 1 and world0 counts from 0: index1 3 is stored as 2, and
    // FindWorld0 adds the one back.
    record.world0 = uint16_t(world.index1 - 1);
    record.body = owner->world->CreateBody(&libraryDef);
    uint16_t generation = 0;
    const int32_t index1 = Registry::Bodies().Allocate(record, generation);
    // The slot number is known only after Allocate. SlotOf reads it to get from a b2Body back to
    // its record, as PhysicsShape::GetBody does.
    record.body->GetUserData().pointer = uintptr_t(index1);
    return PhysicsBodyId{index1, record.world0, generation};
}

void PhysicsBody::Destroy(const PhysicsBodyId& id)
{
    Registry::Body* record = Registry::Find(id);
    Registry::World* world = record != nullptr ? Registry::FindWorld0(record->world0) : nullptr;
    if (world == nullptr) {
        return;
    }
    // The list holds bare slot numbers without a generation, so an entry left behind could later
    // stand for another body in the same slot. Nothing happens if the body had no lock.
    std::erase(world->lockedBodies, id.index1);
    // The world's listener frees the slots of the body's shapes and joints.
    world->world->DestroyBody(record->body);
    // Freed last, because the record supplies the b2Body pointer for the call above.
    Registry::Bodies().Free(id.index1);
}

// Stays false for a destroyed body even when its slot is taken again, since the generation no
// longer matches.
bool PhysicsBody::IsValid(const PhysicsBodyId& id)
{
    return Registry::Find(id) != nullptr;
}

PhysicsBodyType PhysicsBody::GetType(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    // The cast works because the enumerators match Box2D's: b2_dynamicBody and kDynamic are both
    // 2.
    return body != nullptr ? PhysicsBodyType(int32_t(body->GetType())) : PhysicsBodyType::kStatic;
}

// This is the body's origin, which differs from its centre of mass when the shapes sit off centre.
Vector2 PhysicsBody::GetPosition(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    return body != nullptr ? Registry::FromLibrary(body->GetPosition()) : Vector2::ZERO;
}

PhysicsRotation PhysicsBody::GetRotation(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    // Takes cosine and sine straight from the transform, without going through the angle.
    return body != nullptr ? PhysicsRotation{body->GetTransform().q.c, body->GetTransform().q.s} : PhysicsRotation{};
}

void PhysicsBody::SetTransform(const PhysicsBodyId& id, const Vector2& position, const PhysicsRotation& rotation)
{
    Registry::Body* record = Registry::Find(id);
    Vector2 clamped;
    if (record == nullptr || !PhysicsValues::Clamp(position, clamped)) {
        return;
    }
    b2Body* body = record->body;
    const b2Vec2 target = Registry::ToLibrary(clamped);
    const float angle = PhysicsValues::Angle(rotation);
    // Must be worked out before the call below, after which the body already stands at the target.
    // The comparison is exact, so even a tiny change counts as a move.
    const bool moved = !(target == body->GetPosition()) || angle != body->GetAngle();
    body->SetTransform(target, angle);
    // A sleeping body moved by placement would leave what rests on it (or
    // what it left behind) asleep in mid-air; a body put back where it was
    // stays asleep, so a lift standing still still lets its load sleep.
    if (moved) {
        body->SetAwake(true);
    }
    // Stored whether or not a lock is on. Without it, a body with a locked axis would still be
    // held at its old coordinate after being placed elsewhere.
    record->lockedPosition = body->GetPosition();
}

Vector2 PhysicsBody::GetLinearVelocity(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    return body != nullptr ? Registry::FromLibrary(body->GetLinearVelocity()) : Vector2::ZERO;
}

void PhysicsBody::SetLinearVelocity(const PhysicsBodyId& id, const Vector2& velocity)
{
    b2Vec2 value;
    if (b2Body* body = BodyFor(id, velocity, value)) {
        // Box2D ignores this on a static body, and wakes a sleeping one only when the velocity is
        // not zero.
        body->SetLinearVelocity(value);
    }
}

float PhysicsBody::GetAngularVelocity(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    return body != nullptr ? body->GetAngularVelocity() : 0.0f;
}

void PhysicsBody::SetAngularVelocity(const PhysicsBodyId& id, float velocity)
{
    float value = 0.0f;
    if (b2Body* body = BodyFor(id, velocity, value)) {
        body->SetAngularVelocity(value);
    }
}

void PhysicsBody::ApplyLinearImpulseToCenter(const PhysicsBodyId& id, const Vector2& impulse, bool wake)
{
    b2Vec2 value;
    if (b2Body* body = BodyFor(id, impulse, value)) {
        // Changes the velocity at once, in proportion to one over the mass. With wake false, a
        // sleeping body drops the impulse.
        body->ApplyLinearImpulseToCenter(value, wake);
    }
}

void PhysicsBody::ApplyForceToCenter(const PhysicsBodyId& id, const Vector2& force, bool wake)
{
    b2Vec2 value;
    if (b2Body* body = BodyFor(id, force, value)) {
        // Box2D adds the force to a sum that the next step turns into velocity. As with impulses,
        // a sleeping body ignores it unless wake is true.
        body->ApplyForceToCenter(value, wake);
    }
}

void PhysicsBody::ApplyAngularImpulse(const PhysicsBodyId& id, float impulse, bool wake)
{
    float value = 0.0f;
    if (b2Body* body = BodyFor(id, impulse, value)) {
        body->ApplyAngularImpulse(value, wake);
    }
}

void PhysicsBody::ApplyTorque(const PhysicsBodyId& id, float torque, bool wake)
{
    float value = 0.0f;
    if (b2Body* body = BodyFor(id, torque, value)) {
        body->ApplyTorque(value, wake);
    }
}

void PhysicsBody::SetGravityScale(const PhysicsBodyId& id, float scale)
{
    float value = 0.0f;
    if (b2Body* body = BodyFor(id, scale, value)) {
        body->SetGravityScale(value);
    }
}

float PhysicsBody::GetGravityScale(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    return body != nullptr ? body->GetGravityScale() : 0.0f;
}

void PhysicsBody::Enable(const PhysicsBodyId& id)
{
    if (b2Body* body = BodyOf(id)) {
        body->SetEnabled(true);
    }
}

void PhysicsBody::Disable(const PhysicsBodyId& id)
{
    if (b2Body* body = BodyOf(id)) {
        // Box2D takes the shapes out of collision detection and drops their contacts, but the
        // body, its record and its id stay, so Enable can bring it back.
        body->SetEnabled(false);
    }
}

bool PhysicsBody::IsEnabled(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    return body != nullptr && body->IsEnabled();
}

void PhysicsBody::SetMotionLocks(const PhysicsBodyId& id, const PhysicsMotionLocks& locks)
{
    Registry::Body* record = Registry::Find(id);
    Registry::World* world = record != nullptr ? Registry::FindWorld0(record->world0) : nullptr;
    if (world == nullptr) {
        return;
    }
    PhysicsMotionLocks& held = record->locks;
    // A lock that comes on holds the coordinate of this moment.
    if ((locks.linearX && !held.linearX) || (locks.linearY && !held.linearY)) {
        record->lockedPosition = record->body->GetPosition();
    }
    // Only a change between no lock and some lock touches the list, so a body is in it at most
    // once: going from X to X and Y adds nothing, and going from X to none removes it.
    if (HasLock(locks) != HasLock(held)) {
        if (HasLock(locks)) {
            world->lockedBodies.push_back(id.index1);
        } else {
            std::erase(world->lockedBodies, id.index1);
        }
    }
    if (locks.angular != held.angular) {
        // Box2D holds a fixed rotation by itself; switching it stops the spin and recomputes the
        // mass data.
        record->body->SetFixedRotation(locks.angular);
    }
    // Comes last, because the tests above need the old locks.
    held = locks;
}

PhysicsMotionLocks PhysicsBody::GetMotionLocks(const PhysicsBodyId& id)
{
    Registry::Body* record = Registry::Find(id);
    return record != nullptr ? record->locks : PhysicsMotionLocks{};
}

float PhysicsBody::GetMass(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    return body != nullptr ? body->GetMass() : 0.0f;
}

float PhysicsBody::GetRotationalInertia(const PhysicsBodyId& id)
{
    b2Body* body = BodyOf(id);
    if (body == nullptr) {
        return 0.0f;
    }
    // The library answers about the body's origin.
    const b2Vec2 centre = body->GetLocalCenter();
    // The parallel axis theorem moves the value to the centre of mass: with 2 kg, a centre 3 m
    // from the origin and 20 from the library, the result is 20 - 2 * 9 = 2.
    return body->GetInertia() - body->GetMass() * b2Dot(centre, centre);
}

} // namespace KS
