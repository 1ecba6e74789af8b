/*
 * Joins the bodies of two referenced objects with a distance joint or a hinge. The numeric
 * settings share one array indexed by Setting, and kSettingRows links each to its inspector cell,
 * archive tag and fallback, so saving, loading and editing run through the same tables. Settings
 * stay in world units and degrees until CreateJoint converts them to physics units and radians.
 * CreateJoint takes the body ids from both objects' physics components, so those bodies have to be
 * created before it runs.
 */
#include "components/PhysicsConstraintComponent.h"

#include <cmath>

#include "components/ComponentArchive.h"
#include "components/ComponentArchiveFields.h"
#include "components/DiscardComponentMesh.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsManager.h"
#include "core/Angles.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ObjectReferenceIDs.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsWorld.h"
#include "scene/GameObject.h"
#include "scene/ResolveGameObjectReference.h"

namespace KS {

namespace {

using Setting = PhysicsConstraintComponent::Setting;

// Each tag names a value in the archive and its field in the inspector; some also act as the
// controller that shows or hides other fields.
constexpr uint32_t kJointTag = 'JONT';
constexpr uint32_t kBodyATag = 'OBJA';
constexpr uint32_t kBodyBTag = 'OBJB';
constexpr uint32_t kCollideTag = 'COLS';
constexpr uint32_t kSpringTag = 'SPRN';
constexpr uint32_t kLimitTag = 'LROT';

// Positions in kFields and in the cell arrays, in the order the inspector lists them. The two line
// cells carry no value, but they take up a position and must stay in step with kFields.
enum Cell {
    kJointCell, kBodyACell, kPinAXCell, kLineACell, kPinAYCell, kBodyBCell, kPinBXCell, kLineBCell, kPinBYCell,
    kCollideCell, kSpringCell, kHertzCell, kDampingCell, kMinLengthCell, kMaxLengthCell, kLimitCell, kMinAngleCell,
    kMaxAngleCell, kCellCount
};

const char* const kJointNames[] = {"Distance", "Hinge"};
// Controller values for which a field is shown: 1 for a ticked box, otherwise a position in
// kJointNames. The field table keeps pointers to these arrays, so they need to live as long as it
// does.
constexpr int32_t kWhenOn[] = {1};
constexpr int32_t kForDistance[] = {0};
constexpr int32_t kForHinge[] = {1};

// Works on a copy of the field and returns it, which lets the table be built at compile time. The
// value count is fixed at 1, so the array passed in must hold at least one value and only its
// first is used.
constexpr FieldInfo Shown(FieldInfo field, uint32_t controller, const int32_t* values)
{
    field.showIfField = controller;
    field.showIfValues = values;
    field.showIfValueCount = 1;
    return field;
}

// Body A's pin has no condition because both joint types use it. Body B's pin is shown for a
// distance joint alone, since a hinge derives that anchor itself.
constexpr FieldInfo kFields[kCellCount] = {
    {.id = kJointTag, .label = "Contact Type", .type = FieldType::kStringList, .options = kJointNames,
     .optionCount = 2},
    {.id = kBodyATag, .label = "Body A", .type = FieldType::kObjectReference},
    {.id = 'PNAX', .label = "Pin Position", .type = FieldType::kFloat},
    {.id = 'LINA', .label = nullptr, .type = FieldType::kSameLine},
    {.id = 'PNAY', .label = nullptr, .type = FieldType::kFloat},
    {.id = kBodyBTag, .label = "Body B", .type = FieldType::kObjectReference},
    Shown({.id = 'PNBX', .label = "Pin Position", .type = FieldType::kFloat}, kJointTag, kForDistance),
    Shown({.id = 'LINB', .label = nullptr, .type = FieldType::kSameLine}, kJointTag, kForDistance),
    Shown({.id = 'PNBY', .label = nullptr, .type = FieldType::kFloat}, kJointTag, kForDistance),
    Shown({.id = kCollideTag, .label = "Allow collisions", .type = FieldType::kBoolean}, kJointTag, kForDistance),
    Shown({.id = kSpringTag, .label = "Soft spring", .type = FieldType::kBoolean}, kJointTag, kForDistance),
    Shown({.id = 'HRTZ', .label = "Spring frequency", .type = FieldType::kFloat}, kSpringTag, kWhenOn),
    Shown({.id = 'DAMP', .label = "Damping", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f,
           .step = 0.01f},
          kSpringTag, kWhenOn),
    Shown({.id = 'MINL', .label = "Min length", .type = FieldType::kFloat}, kSpringTag, kWhenOn),
    Shown({.id = 'MAXL', .label = "Max length", .type = FieldType::kFloat}, kSpringTag, kWhenOn),
    Shown({.id = kLimitTag, .label = "Limit angle", .type = FieldType::kBoolean}, kJointTag, kForHinge),
    Shown({.id = 'MINR', .label = "Min angle", .type = FieldType::kFloat}, kLimitTag, kWhenOn),
    Shown({.id = 'MAXR', .label = "Max angle", .type = FieldType::kFloat}, kLimitTag, kWhenOn),
};
const StructDescription kDescription{'PSCN', "Physics Constraint", nullptr, kCellCount, kFields};

// Each setting's cell, whose id is also its archive tag, and what a file
// without it reads as.
struct SettingRow {
    Cell cell;
    double missing;
};
// Indexed by Setting, so the rows must follow that enum's order. The fallbacks are for loading and
// differ from Init: a pin missing from a file reads as 1, while a new component's pin is 0.
constexpr SettingRow kSettingRows[PhysicsConstraintComponent::kSettingCount] = {
    {kPinAXCell, 1.0}, {kPinAYCell, 1.0},     {kPinBXCell, 1.0},     {kPinBYCell, 1.0},     {kHertzCell, 1.0},
    {kDampingCell, 1.0}, {kMinLengthCell, 0.0}, {kMaxLengthCell, 0.0}, {kMinAngleCell, 0.0}, {kMaxAngleCell, 0.0},
};

// Taking the tag from the field table keeps the file and the inspector on one id; changing an id
// in kFields changes the file format too.
int32_t TagOf(Setting setting)
{
    return int32_t(kFields[kSettingRows[setting].cell].id);
}

// The settings each joint type shows, besides the pins.
constexpr Setting kDistanceSettings[] = {PhysicsConstraintComponent::kSpringFrequency,
                                         PhysicsConstraintComponent::kDamping, PhysicsConstraintComponent::kMinLength,
                                         PhysicsConstraintComponent::kMaxLength};
constexpr Setting kHingeSettings[] = {PhysicsConstraintComponent::kMinAngle, PhysicsConstraintComponent::kMaxAngle};

// Where a pin of an object lies in the world: turned by the object's world rotation.
Vector2 PinInWorld(const GameObject& object, const Vector2& pin)
{
    // The pin is turned but not scaled with the object. With the object at (10, 0) and unrotated,
    // a pin of (2, 3) lies at (12, 3).
    return object.LocalToWorldSpace(Vector2::ZERO) + pin.Rotated(object.GetRotation());
}

} // namespace

Object* PhysicsConstraintComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<PhysicsConstraintComponent>(pool);
}

void PhysicsConstraintComponent::Init()
{
    mJointType = kDistance;
    mAllowCollisions = false;
    mSoftSpring = false;
    // On for a new component, although Deserialize reads a missing flag as off.
    mLimitAngle = true;
    mBodyA = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mBodyB = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mLastChangeFrame = 0;
    mLineBuiltFrame = 0;
    mLineEndpointSum = Vector2::ZERO;
    mJoint = PhysicsJointId{};
    // Covers the settings of both joint types, so switching type never meets an unset value.
    for (ValueReference& setting : mSettings) {
        setting = ValueReference(0.0);
    }
}

void PhysicsConstraintComponent::Shutdown()
{
    // Destroying either body also destroys its joints, so the joint may be gone before this
    // component shuts down.
    if (PhysicsJoint::IsValid(mJoint)) {
        PhysicsJoint::Destroy(mJoint);
    }
    mJoint = PhysicsJointId{};
    mBodyA.Clear();
    mBodyB.Clear();
    DiscardComponentMesh(*this);  // the editor's line between the pins
    GameComponent::Shutdown();
}

const StructDescription* PhysicsConstraintComponent::Describe() const
{
    return &kDescription;
}

int32_t PhysicsConstraintComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    // Without an entry there is no parent for the values, so the negative result goes straight
    // back.
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ComponentArchiveFields::WriteInteger(out, kJointTag, entry, mJointType);
    AddChildObjectReference(out, kBodyATag, entry, mBodyA);
    AddChildObjectReference(out, kBodyBTag, entry, mBodyB);
    // Pins and the settings of both joint types are written whatever the current type is, so the
    // values of the type not in use survive saving.
    for (Setting setting : {kPinAX, kPinAY, kPinBX, kPinBY}) {
        ComponentArchiveFields::WriteNumber(out, TagOf(setting), entry, mSettings[setting]);
    }
    ComponentArchiveFields::WriteFlag(out, kCollideTag, entry, mAllowCollisions);
    ComponentArchiveFields::WriteFlag(out, kSpringTag, entry, mSoftSpring);
    for (Setting setting : kDistanceSettings) {
        ComponentArchiveFields::WriteNumber(out, TagOf(setting), entry, mSettings[setting]);
    }
    ComponentArchiveFields::WriteFlag(out, kLimitTag, entry, mLimitAngle);
    for (Setting setting : kHingeSettings) {
        ComponentArchiveFields::WriteNumber(out, TagOf(setting), entry, mSettings[setting]);
    }
    return entry;
}

void PhysicsConstraintComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    mJointType = ComponentArchiveFields::ReadInteger(in, kJointTag, entry, kDistance);
    ReadChildObjectReference(in, kBodyATag, entry, mBodyA);
    ReadChildObjectReference(in, kBodyBTag, entry, mBodyB);
    // Values are looked up by tag, so one loop in enum order can read what Serialize wrote in
    // several groups.
    for (int32_t i = 0; i < kSettingCount; ++i) {
        ComponentArchiveFields::ReadNumber(in, TagOf(Setting(i)), entry, kSettingRows[i].missing, GetPool(),
                                           mSettings[i]);
    }
    mAllowCollisions = ComponentArchiveFields::ReadFlag(in, kCollideTag, entry, false);
    mSoftSpring = ComponentArchiveFields::ReadFlag(in, kSpringTag, entry, false);
    mLimitAngle = ComponentArchiveFields::ReadFlag(in, kLimitTag, entry, false);
}

// Leaves mJoint as it was when the world, an object or a physics component is missing. The
// references are resolved relative to the given object.
void PhysicsConstraintComponent::CreateJoint(const Handle<GameObject>& object, const PhysicsWorldId& world)
{
    if (!PhysicsWorld::IsValid(world)) {
        return;
    }
    Handle<GameObject> objectA = ResolveGameObjectReference(object, mBodyA);
    Handle<GameObject> objectB = ResolveGameObjectReference(object, mBodyB);
    if (!objectA.Valid() || !objectB.Valid()) {
        return;
    }
    Handle<PhysicsComponent> bodyA = objectA->GetComponent<PhysicsComponent>();
    Handle<PhysicsComponent> bodyB = objectB->GetComponent<PhysicsComponent>();
    if (!bodyA.Valid() || !bodyB.Valid()) {
        return;
    }
    const float scale = PhysicsManager::kScale;
    // Settings are evaluated at this moment, and the joint is built from the results.
    const Vector2 pinA{Read(kPinAX), Read(kPinAY)};
    const Vector2 anchorA = PinInWorld(*objectA, pinA);
    if (mJointType == kDistance) {
        const Vector2 pinB{Read(kPinBX), Read(kPinBY)};
        const Vector2 anchorB = PinInWorld(*objectB, pinB);
        PhysicsDistanceJointDef def;
        // These ids are copied as they are now; a component whose body has not been made yet would
        // supply a null id.
        def.bodyA = bodyA->GetBody();
        def.bodyB = bodyB->GetBody();
        // Local anchors are in the body's own frame, so the pins are scaled but not turned; the
        // turned world anchors serve to measure the length.
        def.localAnchorA = pinA * scale;
        def.localAnchorB = pinB * scale;
        // The rest length is the distance between the pins as the objects stand now. Anchors at
        // (0, 0) and (3, 4) give 5 world units, then scaled.
        def.length = std::sqrt((anchorA - anchorB).LengthSquared()) * scale;
        def.collideConnected = mAllowCollisions;
        def.enableSpring = mSoftSpring;
        def.hertz = Read(kSpringFrequency);
        def.dampingRatio = Read(kDamping);
        def.minLength = Read(kMinLength) * scale;
        def.maxLength = Read(kMaxLength) * scale;
        mJoint = PhysicsJoint::CreateDistance(def);
    } else if (mJointType == kHinge) {
        PhysicsRevoluteJointDef def;
        def.bodyA = bodyA->GetBody();
        def.bodyB = bodyB->GetBody();
        def.localAnchorA = pinA * scale;
        // Both anchors at A's pin: B's is that point in B's own frame, the
        // world offset turned back by B's rotation (physics turns the other way).
        def.localAnchorB = PhysicsRotation::FromAngle(objectB->GetRotation() * kDegreesToRadians)
                               .Apply((anchorA - objectB->LocalToWorldSpace(Vector2::ZERO)) * scale);
        // Limits are typed in degrees and needed in radians, so 90 becomes about 1.57. Being
        // angles, they are not multiplied by the scale.
        def.enableLimit = mLimitAngle;
        def.lowerAngle = Read(kMinAngle) * kDegreesToRadians;
        def.upperAngle = Read(kMaxAngle) * kDegreesToRadians;
        mJoint = PhysicsJoint::CreateRevolute(def);
    }
}

bool PhysicsConstraintComponent::JointValid() const
{
    return PhysicsJoint::IsValid(mJoint);
}

void PhysicsConstraintComponent::MarkAsChanged()
{
    // Records when the settings last changed, as a frame number.
    mLastChangeFrame = RootServices::FrameNumberOf(GetPool());
}

void PhysicsConstraintComponent::FillFields(FieldInstance* cells)
{
    cells[kJointCell].value.intValue = mJointType;
    // The inspector works with object ids while the component keeps references, so they are
    // converted here and back in ApplyFields.
    cells[kBodyACell].value.objectID = GetObjectIDFromReference(mBodyA, GetPool());
    cells[kBodyBCell].value.objectID = GetObjectIDFromReference(mBodyB, GetPool());
    for (Setting setting : {kPinAX, kPinAY, kPinBX, kPinBY}) {
        mSettings[setting].InitFieldInstance(cells[kSettingRows[setting].cell], kFields[kSettingRows[setting].cell]);
    }
    // Only the cells of the current type are filled from here on; any type but a hinge is treated
    // as a distance joint, as in ApplyFields.
    if (mJointType == kHinge) {
        cells[kLimitCell].value.boolValue = mLimitAngle ? 1 : 0;
        for (Setting setting : kHingeSettings) {
            mSettings[setting].InitFieldInstance(cells[kSettingRows[setting].cell],
                                                 kFields[kSettingRows[setting].cell]);
        }
    } else {
        cells[kCollideCell].value.boolValue = mAllowCollisions ? 1 : 0;
        cells[kSpringCell].value.boolValue = mSoftSpring ? 1 : 0;
        for (Setting setting : kDistanceSettings) {
            mSettings[setting].InitFieldInstance(cells[kSettingRows[setting].cell],
                                                 kFields[kSettingRows[setting].cell]);
        }
    }
}

void PhysicsConstraintComponent::ApplyFields(const FieldInstance* cells)
{
    // Finds cell and field through the setting's row, so both always belong to the same setting.
    auto apply = [&](Setting setting) {
        const Cell cell = kSettingRows[setting].cell;
        mSettings[setting].UpdateByFieldInstance(cells[cell], kFields[cell], GetPool());
    };
    // Assigned before the rest because the new type decides which cells are read below. Settings
    // of the other type keep their values.
    mJointType = cells[kJointCell].value.intValue;
    SetGameObjectReferenceFromObjectID(mBodyA, cells[kBodyACell].value.objectID);
    SetGameObjectReferenceFromObjectID(mBodyB, cells[kBodyBCell].value.objectID);
    apply(kPinAX);
    apply(kPinAY);
    if (mJointType == kHinge) {
        mLimitAngle = cells[kLimitCell].value.boolValue != 0;
        for (Setting setting : kHingeSettings) {
            apply(setting);
        }
    } else {
        apply(kPinBX);
        apply(kPinBY);
        mAllowCollisions = cells[kCollideCell].value.boolValue != 0;
        mSoftSpring = cells[kSpringCell].value.boolValue != 0;
        for (Setting setting : kDistanceSettings) {
            apply(setting);
        }
    }
    // Runs after the last assignment and on every call, even when the cells hold the same values
    // as before.
    MarkAsChanged();
}

} // namespace KS
