#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "physics/PhysicsDefinitions.h"
#include "physics/PhysicsIds.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;
class PhysicsManager;
class PhysicsShapeComponent;

// Makes its object a physics body: static, kinematic or dynamic, with motion
// locks. It owns the body while a game runs, keeps the motion requested
// before the body exists, and copies the body's motion back onto the object,
// drawn between the last two steps. Its geometry comes from the shape
// components of its object and all its descendants.
//
// Rotations: an object's are degrees one way, a body's radians the other, so
// a body's angle is (360 - world rotation) in radians and an object's
// rotation is 360 - the angle in degrees.
class PhysicsComponent : public TypedComponent<'PHYS'> {
public:
    enum BodyType : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2 };

    static Object* Factory(int32_t pool);

    void Init() override;
    // Destroys the body with its shapes and joints, if it is still there.
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Makes the body in world where the object stands, with the shapes of
    // its object and descendants.
    void CreateBody(const PhysicsWorldId& world, const Handle<GameObject>& object);
    // Locks, a kinematic body's placement, the shapes' settings and the
    // pending requests into the body.
    void SyncBody(const Handle<GameObject>& object);
    // Puts the body where the object stands, without drawing in between.
    void SyncToGameObject(const Handle<GameObject>& object);
    // The body's motion onto the object.
    void UpdateTransform(const Handle<GameObject>& object);

    // World units; with no body yet they wait for it. Impulses and forces add
    // up, a later velocity replaces an earlier one.
    void ApplyImpulse(float x, float y);
    void ApplyForce(float x, float y);
    void SetVelocity(float x, float y);
    void ApplyAngularImpulse(float amount);
    void ApplyTorque(float amount);
    void SetAngularVelocity(float amount);
    // Not scaled.
    void SetGravityModifier(float scale);
    // World units per second; (0, 0) without a body.
    Vector2 GetVelocity() const;

    const PhysicsBodyId& GetBody() const { return mBody; }
    int32_t GetBodyType() const { return mBodyType; }
    void SetBodyType(int32_t type) { mBodyType = type; }
    const PhysicsMotionLocks& GetLocks() const { return mLocks; }
    void SetLocks(const PhysicsMotionLocks& locks) { mLocks = locks; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // A physics state: position in physics units and rotation.
    struct State {
        Vector2 position;
        PhysicsRotation rotation;
    };

    Handle<PhysicsManager> Manager() const;
    float Scale() const;
    void CollectShapes(const Handle<GameObject>& object);

    int32_t mBodyType = kStatic;
    PhysicsMotionLocks mLocks;
    // Requests made while no body exists, in world units; zero means none.
    Vector2 mPendingImpulse;
    float mPendingAngularImpulse = 0.0f;
    Vector2 mPendingForce;
    float mPendingTorque = 0.0f;
    Vector2 mPendingVelocity;
    float mPendingAngularVelocity = 0.0f;
    bool mGravityScalePending = false;
    float mPendingGravityScale = 0.0f;
    PhysicsBodyId mBody;    // null while there is none
    PhysicsWorldId mWorld;  // the world the body was made in
    State mPrevious;        // before the last fixed step
    State mCurrent;         // after it
    int32_t mCapturedStep = 0;  // the manager's step count when mCurrent was read
    // Reused each frame for the shapes of the object and its descendants.
    std::vector<std::pair<Handle<GameObject>, Handle<PhysicsShapeComponent>>> mShapes;
};

} // namespace KS
