/*
 * Drives one physics body from a scene object and writes the body's motion back onto that object.
 * CreateBody comes first; after it SyncBody feeds the body and UpdateTransform reads it. A
 * kinematic body needs them in that order, since UpdateTransform overwrites the object with the
 * body's placement and would undo a move not yet passed on. World units are multiplied by the
 * manager's scale on the way in and divided by it on the way out. Motion requested without a valid
 * body is kept unscaled, and SyncBody replays it through the same public methods.
 */
#include "components/PhysicsComponent.h"

#include <cmath>

#include "components/ComponentArchiveFields.h"
#include "components/PhysicsManager.h"
#include "components/PhysicsShapeComponent.h"
#include "core/Angles.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "physics/PhysicsBody.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// These are both archive tags and inspector field ids; with a changed tag, values saved under the
// old one are no longer found.
constexpr uint32_t kBodyTag = 'BODY';
constexpr uint32_t kLockXTag = 'LOCX';
constexpr uint32_t kLockYTag = 'LOCY';
constexpr uint32_t kLockRotationTag = 'LOCR';

// Positions in kFields and in the cell arrays, so the order here has to match the rows of kFields.
enum Cell { kBodyCell, kLockXCell, kLockYCell, kLockRotationCell, kCellCount };

// A name's position is the stored body type: 0 static, 1 kinematic, 2 dynamic.
const char* const kBodyNames[] = {"Static Background", "Kinematic", "Dynamic"};
constexpr FieldInfo kFields[kCellCount] = {
    {.id = kBodyTag, .label = "Behavior", .type = FieldType::kStringList, .options = kBodyNames, .optionCount = 3},
    {.id = kLockXTag, .label = "Lock X", .type = FieldType::kBoolean},
    {.id = kLockYTag, .label = "Lock Y", .type = FieldType::kBoolean},
    {.id = kLockRotationTag, .label = "Lock Rotation", .type = FieldType::kBoolean},
};
const StructDescription kDescription{'PHYS', "Physics Body", nullptr, kCellCount, kFields};

// A body's rotation for an object's world rotation in degrees, and back.
PhysicsRotation BodyRotation(float degrees)
{
    // The subtraction reverses the turning direction: an object at 90 degrees gets a body angle of
    // 270 degrees, about 4.71 radians.
    return PhysicsRotation::FromAngle((360.0f - degrees) * kDegreesToRadians);
}
float ObjectRotation(const PhysicsRotation& rotation)
{
    // The result is not wrapped: an angle of -pi/2 gives 90 + 360 = 450, the same direction as 90
    // but a different number.
    return rotation.Angle() * -kRadiansToDegrees + 360.0f;
}

// Takes a pending vector when it is non-zero, leaving zero behind.
bool TakePending(Vector2& pending, Vector2& out)
{
    // The negated test also turns away a vector with a NaN part, whose squared length compares
    // false.
    if (!(pending.LengthSquared() > 0.0f)) {
        return false;
    }
    out = pending;
    pending = Vector2::ZERO;
    return true;
}
// A request of exactly zero looks like no request. Gravity, where zero is a meaningful scale,
// therefore has its own flag.
bool TakePending(float& pending, float& out)
{
    if (pending == 0.0f) {
        return false;
    }
    out = pending;
    pending = 0.0f;
    return true;
}

} // namespace

Object* PhysicsComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<PhysicsComponent>(pool);
}

void PhysicsComponent::Init()
{
    mBodyType = kStatic;
    mLocks = PhysicsMotionLocks{};
    mBody = PhysicsBodyId{};
    mWorld = PhysicsWorldId{};
    mPrevious = State{};
    mCurrent = State{};
    mCapturedStep = 0;
}

void PhysicsComponent::Shutdown()
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::Destroy(mBody);
    }
    mBody = PhysicsBodyId{};
    mShapes.clear();
    GameComponent::Shutdown();
}

const StructDescription* PhysicsComponent::Describe() const
{
    return &kDescription;
}

int32_t PhysicsComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    // A negative entry means there is nothing to write under; the caller gets it back unchanged.
    if (entry < 0) {
        return entry;
    }
    ComponentArchiveFields::WriteInteger(*archive, kBodyTag, entry, mBodyType);
    ComponentArchiveFields::WriteFlag(*archive, kLockXTag, entry, mLocks.linearX);
    ComponentArchiveFields::WriteFlag(*archive, kLockYTag, entry, mLocks.linearY);
    ComponentArchiveFields::WriteFlag(*archive, kLockRotationTag, entry, mLocks.angular);
    return entry;
}

void PhysicsComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // A missing tag reads as a static body without locks.
    mBodyType = ComponentArchiveFields::ReadInteger(*archive, kBodyTag, entry, kStatic);
    mLocks.linearX = ComponentArchiveFields::ReadFlag(*archive, kLockXTag, entry, false);
    mLocks.linearY = ComponentArchiveFields::ReadFlag(*archive, kLockYTag, entry, false);
    mLocks.angular = ComponentArchiveFields::ReadFlag(*archive, kLockRotationTag, entry, false);
}

Handle<PhysicsManager> PhysicsComponent::Manager() const
{
    return RootServices::Of<PhysicsManager>(GetPool());
}

float PhysicsComponent::Scale() const
{
    return PhysicsManager::kScale;
}

// The object must be valid, as it is used untested; both callers check it first.
void PhysicsComponent::CollectShapes(const Handle<GameObject>& object)
{
    mShapes.clear();
    object->RecursiveGetComponentsInChildren(mShapes);
}

void PhysicsComponent::CreateBody(const PhysicsWorldId& world, const Handle<GameObject>& object)
{
    mWorld = world;
    if (!object.Valid()) {
        return;
    }
    PhysicsBodyDef def;
    // A number outside the three types, which a file could hold, leaves the definition's default
    // type in place.
    if (mBodyType == kStatic || mBodyType == kKinematic || mBodyType == kDynamic) {
        def.type = PhysicsBodyType(mBodyType);
    }
    def.position = object->LocalToWorldSpace(Vector2::ZERO) * Scale();
    def.rotation = BodyRotation(object->GetRotation());
    mBody = PhysicsBody::Create(world, def);
    // With both states at the starting place, drawing before the first step shows the body there
    // and not partway from the origin.
    mPrevious = State{def.position, def.rotation};
    mCurrent = mPrevious;
    Handle<PhysicsManager> manager = Manager();
    // Steps counted before the body existed must not look like a new step to UpdateTransform.
    mCapturedStep = manager.Valid() ? manager->GetStepCount() : 0;
    PhysicsBody::SetMotionLocks(mBody, mLocks);
    CollectShapes(object);
    for (const auto& [shapeObject, shape] : mShapes) {
        shape->CreateShape(mBody, shapeObject, object);
    }
    mShapes.clear();
}

void PhysicsComponent::SyncBody(const Handle<GameObject>& object)
{
    PhysicsBody::SetMotionLocks(mBody, mLocks);
    // Only a kinematic body follows its object here; a static or dynamic one keeps its own
    // placement, which UpdateTransform writes to the object.
    if (mBodyType == kKinematic) {
        SyncToGameObject(object);
    }
    if (object.Valid()) {
        CollectShapes(object);
        for (const auto& [shapeObject, shape] : mShapes) {
            shape->SyncShape(shapeObject, mBody);
        }
        mShapes.clear();
    }
    Vector2 vector;
    float amount = 0.0f;
    // TakePending zeroes the store before the call. Without a valid body the request is then
    // stored again at its old size: 5 goes to 0 and back to 5, not to 10.
    if (TakePending(mPendingImpulse, vector)) {
        ApplyImpulse(vector.x, vector.y);
    }
    if (TakePending(mPendingForce, vector)) {
        ApplyForce(vector.x, vector.y);
    }
    if (TakePending(mPendingVelocity, vector)) {
        SetVelocity(vector.x, vector.y);
    }
    if (TakePending(mPendingAngularImpulse, amount)) {
        ApplyAngularImpulse(amount);
    }
    if (TakePending(mPendingTorque, amount)) {
        ApplyTorque(amount);
    }
    if (TakePending(mPendingAngularVelocity, amount)) {
        SetAngularVelocity(amount);
    }
    if (mGravityScalePending) {
        // Lowered before the call, because SetGravityModifier raises it again when there is no
        // valid body.
        mGravityScalePending = false;
        SetGravityModifier(mPendingGravityScale);
    }
}

void PhysicsComponent::SyncToGameObject(const Handle<GameObject>& object)
{
    if (!PhysicsBody::IsValid(mBody) || !object.Valid()) {
        return;
    }
    const State placed{object->LocalToWorldSpace(Vector2::ZERO) * Scale(), BodyRotation(object->GetRotation())};
    PhysicsBody::SetTransform(mBody, placed.position, placed.rotation);
    // Overwriting both states makes the body jump; otherwise a dynamic one would be drawn sliding
    // from its old place.
    mPrevious = placed;
    mCurrent = placed;
}

void PhysicsComponent::UpdateTransform(const Handle<GameObject>& object)
{
    if (!PhysicsBody::IsValid(mBody) || !object.Valid()) {
        return;
    }
    State shown{PhysicsBody::GetPosition(mBody), PhysicsBody::GetRotation(mBody)};
    Handle<PhysicsManager> manager = Manager();
    if (mBodyType == kDynamic && manager.Valid()) {
        // Several frames can fall between two steps. Shifting the states in each of them would
        // make both equal and end the blending. After more than one step, mPrevious is the state
        // captured last, not the one a single step back.
        if (manager->GetStepCount() != mCapturedStep) {
            mPrevious = mCurrent;
            mCurrent = shown;
            mCapturedStep = manager->GetStepCount();
        }
        const float alpha = manager->GetStepAlpha();
        // With positions 10 and 20 and an alpha of 0.25, the object is drawn at 12.5.
        shown.position = mPrevious.position * (1.0f - alpha) + mCurrent.position * alpha;
        // Blending cosine and sine avoids the jump at a full turn: halfway between 350 and 10
        // degrees comes out as 0, where averaging the angles would give 180.
        Vector2 turn = Vector2{mPrevious.rotation.c, mPrevious.rotation.s} * (1.0f - alpha) +
                       Vector2{mCurrent.rotation.c, mCurrent.rotation.s} * alpha;
        const float lengthSquared = turn.LengthSquared();
        // The blended vector is shorter than 1 and has to be normalised to be a rotation again.
        // Opposite directions at an alpha of 0.5 cancel to zero, which must not be divided by.
        if (lengthSquared > 0.0f) {
            turn = turn / std::sqrt(lengthSquared);
        }
        shown.rotation = PhysicsRotation{turn.x, turn.y};
    }
    object->SetLocalPosition(object->WorldToLocalSpace(shown.position / Scale()));
    const Handle<GameObject>& parent = object->GetParent();
    // The body knows only its world rotation, so an inherited parent rotation is taken off: 90 in
    // the world under a parent at 30 is stored as 60.
    const float parentRotation = parent.Valid() && object->GetInheritRotation() ? parent->GetRotation() : 0.0f;
    object->SetLocalRotation(ObjectRotation(shown.rotation) - parentRotation);
}

void PhysicsComponent::ApplyImpulse(float x, float y)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::ApplyLinearImpulseToCenter(mBody, Vector2{x, y} * Scale(), true);
    } else {
        // Stored unscaled, since SyncBody replays it through this method, which scales it then.
        mPendingImpulse = mPendingImpulse + Vector2{x, y};
    }
}

void PhysicsComponent::ApplyForce(float x, float y)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::ApplyForceToCenter(mBody, Vector2{x, y} * Scale(), true);
    } else {
        mPendingForce = mPendingForce + Vector2{x, y};
    }
}

void PhysicsComponent::SetVelocity(float x, float y)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::SetLinearVelocity(mBody, Vector2{x, y} * Scale());
    } else {
        // Zero stands for no request, so asking for (0, 0) here cancels a velocity requested
        // earlier.
        mPendingVelocity = Vector2{x, y};
    }
}

void PhysicsComponent::ApplyAngularImpulse(float amount)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::ApplyAngularImpulse(mBody, amount * Scale(), true);
    } else {
        mPendingAngularImpulse += amount;
    }
}

void PhysicsComponent::ApplyTorque(float amount)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::ApplyTorque(mBody, amount * Scale(), true);
    } else {
        mPendingTorque += amount;
    }
}

void PhysicsComponent::SetAngularVelocity(float amount)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::SetAngularVelocity(mBody, amount * Scale());
    } else {
        mPendingAngularVelocity = amount;
    }
}

void PhysicsComponent::SetGravityModifier(float scale)
{
    if (PhysicsBody::IsValid(mBody)) {
        PhysicsBody::SetGravityScale(mBody, scale);
    } else {
        mPendingGravityScale = scale;
        mGravityScalePending = true;
    }
}

Vector2 PhysicsComponent::GetVelocity() const
{
    return PhysicsBody::IsValid(mBody) ? PhysicsBody::GetLinearVelocity(mBody) / Scale() : Vector2::ZERO;
}

void PhysicsComponent::FillFields(FieldInstance* cells)
{
    cells[kBodyCell].value.intValue = mBodyType;
    cells[kLockXCell].value.boolValue = mLocks.linearX ? 1 : 0;
    cells[kLockYCell].value.boolValue = mLocks.linearY ? 1 : 0;
    cells[kLockRotationCell].value.boolValue = mLocks.angular ? 1 : 0;
}

void PhysicsComponent::ApplyFields(const FieldInstance* cells)
{
    // Changed locks reach an existing body at the next SyncBody, whereas the type is handed to the
    // body in CreateBody.
    mBodyType = cells[kBodyCell].value.intValue;
    mLocks.linearX = cells[kLockXCell].value.boolValue != 0;
    mLocks.linearY = cells[kLockYCell].value.boolValue != 0;
    mLocks.angular = cells[kLockRotationCell].value.boolValue != 0;
}

} // namespace KS
