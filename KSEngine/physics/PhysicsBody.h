#pragma once

#include "core/Vector2.h"
#include "physics/PhysicsDefinitions.h"
#include "physics/PhysicsIds.h"

namespace KS {

// The bodies of a physics world, reached by id. Every call checks its id: a
// null or stale one does nothing and reads as zero (a false, a zero vector,
// the identity rotation). Values that are not finite are refused and finite
// ones held within PhysicsValues' bound.
class PhysicsBody {
public:
    // A null id for an invalid world or a def with a non-finite place.
    static PhysicsBodyId Create(const PhysicsWorldId& world, const PhysicsBodyDef& def);
    // Takes the body's shapes and joints with it.
    static void Destroy(const PhysicsBodyId& id);
    static bool IsValid(const PhysicsBodyId& id);

    static PhysicsBodyType GetType(const PhysicsBodyId& id);
    static Vector2 GetPosition(const PhysicsBodyId& id);
    static PhysicsRotation GetRotation(const PhysicsBodyId& id);
    // Also where locked axes hold the body from now on.
    static void SetTransform(const PhysicsBodyId& id, const Vector2& position, const PhysicsRotation& rotation);

    static Vector2 GetLinearVelocity(const PhysicsBodyId& id);
    static void SetLinearVelocity(const PhysicsBodyId& id, const Vector2& velocity);
    static float GetAngularVelocity(const PhysicsBodyId& id);
    static void SetAngularVelocity(const PhysicsBodyId& id, float velocity);
    static void ApplyLinearImpulseToCenter(const PhysicsBodyId& id, const Vector2& impulse, bool wake);
    static void ApplyForceToCenter(const PhysicsBodyId& id, const Vector2& force, bool wake);
    static void ApplyAngularImpulse(const PhysicsBodyId& id, float impulse, bool wake);
    static void ApplyTorque(const PhysicsBodyId& id, float torque, bool wake);

    static void SetGravityScale(const PhysicsBodyId& id, float scale);
    static float GetGravityScale(const PhysicsBodyId& id);

    // A disabled body stays in the world but neither moves nor collides.
    static void Enable(const PhysicsBodyId& id);
    static void Disable(const PhysicsBodyId& id);
    static bool IsEnabled(const PhysicsBodyId& id);

    // A locked linear axis holds the coordinate the body had when the lock
    // came on (or was last placed at); a locked rotation holds its angle.
    static void SetMotionLocks(const PhysicsBodyId& id, const PhysicsMotionLocks& locks);
    static PhysicsMotionLocks GetMotionLocks(const PhysicsBodyId& id);

    // Kilograms, from the body's shapes; 0 without any, and then gravity does not act on it.
    static float GetMass(const PhysicsBodyId& id);
    // About the centre of mass, kilogram square metres.
    static float GetRotationalInertia(const PhysicsBodyId& id);
};

} // namespace KS
