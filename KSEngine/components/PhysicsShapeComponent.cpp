/*
 * Keeps the settings of a collision shape and turns them into a physics shape on a given body, or
 * into an outline as a Region. Both CreateShape and GetShapeAsRegion first overwrite the stored
 * sizes from the object's bounds when mSizeToBounds is set. Once a shape is made, SyncShape
 * carries over friction, bounciness and the enabled state; a changed kind, size or weight has no
 * effect on it until CreateShape runs again. The settings are one array, which kSettingCells ties
 * to the inspector cells and the archive tags.
 */
#include "components/PhysicsShapeComponent.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentArchiveFields.h"
#include "components/DiscardComponentMesh.h"
#include "components/PhysicsManager.h"
#include "core/Angles.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsValues.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

using Setting = PhysicsShapeComponent::Setting;

constexpr uint32_t kShapeTag = 'SHAP';
constexpr uint32_t kBoundsTag = 'MACH';

// Inspector order.
enum Cell { kWeightCell, kShapeCell, kFrictionCell, kBouncinessCell, kBoundsCell, kSizeXCell, kSizeYCell, kRadiusCell,
            kCellCount };

// The position of a name is the number kept in mShapeKind and written to the archive, so a new
// order would change the meaning of saved shapes. The lists below use the same numbers: 0 shows
// the radius, 1 to 3 the two sizes. The capsule is among the latter because its radius and length
// are derived from Size X and Size Y.
const char* const kShapeNames[] = {"Sphere", "Rectangle", "Rounded Rectangle", "Capsule"};
constexpr int32_t kShownForBoxes[] = {1, 2, 3};
constexpr int32_t kShownForSphere[] = {0};

// The rows must stay in the order of Cell, which indexes both this table and the cells in
// FillFields and ApplyFields.
constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'MASS', .label = "Weight (kg)", .type = FieldType::kFloat},
    {.id = kShapeTag, .label = "Collision shape", .type = FieldType::kStringList, .options = kShapeNames,
     .optionCount = 4},
    {.id = 'FRIC', .label = "Friction", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f, .step = 0.01f},
    {.id = 'BOUN', .label = "Bounciness", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f, .step = 0.01f},
    {.id = kBoundsTag, .label = "Size to object bounds", .type = FieldType::kBoolean},
    {.id = 'SIZX', .label = "Size X", .type = FieldType::kFloat, .showIfField = kShapeTag,
     .showIfValues = kShownForBoxes, .showIfValueCount = 3},
    {.id = 'SIZY', .label = "Size Y", .type = FieldType::kFloat, .showIfField = kShapeTag,
     .showIfValues = kShownForBoxes, .showIfValueCount = 3},
    {.id = 'RADS', .label = "Radius", .type = FieldType::kFloat, .showIfField = kShapeTag,
     .showIfValues = kShownForSphere, .showIfValueCount = 1},
};
const StructDescription kDescription{'PSHP', "Physics Shape", nullptr, kCellCount, kFields};

// Each setting's cell, which also gives its archive tag.
constexpr Cell kSettingCells[PhysicsShapeComponent::kSettingCount] = {kWeightCell, kFrictionCell, kBouncinessCell,
                                                                      kSizeXCell,  kSizeYCell,    kRadiusCell};
// What Init gives each setting.
constexpr double kSettingDefaults[PhysicsShapeComponent::kSettingCount] = {1.0, 0.3, 0.6, 1.0, 1.0, 1.0};

int32_t TagOf(Setting setting)
{
    return int32_t(kFields[kSettingCells[setting]].id);
}

// The rounding of a rounded rectangle, a part of its larger side.
constexpr float kRoundingPart = 1.0f / 12.0f;

// A full size in physics units that the world can hold: at least twice the least extent.
float FullSize(float size)
{
    // The limit applies to half extents, so the size is halved for it and doubled again.
    return 2.0f * PhysicsValues::Extent(size * 0.5f);
}

// Vertices around a centre: centre + r (f(a)) for a = start + step k, k = 0 to count - 1.
template <typename Direction>
void AddArc(Region& region, const Vector2& centre, float radius, float startDegrees, float stepDegrees, int32_t count,
            Direction direction)
{
    for (int32_t k = 0; k < count; ++k) {
        const float a = (startDegrees + stepDegrees * float(k)) * kDegreesToRadians;
        region.points.push_back(centre + direction(a) * radius);
    }
}
// Angle 0 points along +y and grows towards +x, while CosSin starts at +x and grows towards +y.
// The two go round in opposite directions, so swapping them in an AddArc call also reverses the
// order of its points.
Vector2 SinCos(float a)
{
    return {std::sin(a), std::cos(a)};
}
Vector2 CosSin(float a)
{
    return {std::cos(a), std::sin(a)};
}

} // namespace

Object* PhysicsShapeComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<PhysicsShapeComponent>(pool);
}

void PhysicsShapeComponent::Init()
{
    for (int32_t i = 0; i < kSettingCount; ++i) {
        mSettings[i] = ValueReference(kSettingDefaults[i]);
    }
    mShapeKind = kSphere;
    // With this on, the default sizes last only until CreateShape or GetShapeAsRegion is given an
    // object that has bounds.
    mSizeToBounds = true;
    mShape = PhysicsShapeId{};
    mDensity = 0.0f;
}

void PhysicsShapeComponent::Shutdown()
{
    if (PhysicsShape::IsValid(mShape)) {
        PhysicsShape::Destroy(mShape, true);
    }
    // Cleared even if the shape was no longer valid, so that no old id stays behind.
    mShape = PhysicsShapeId{};
    DiscardComponentMesh(*this);  // the editor's fill of the shape
    GameComponent::Shutdown();
}

const StructDescription* PhysicsShapeComponent::Describe() const
{
    return &kDescription;
}

int32_t PhysicsShapeComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    // A negative entry means there is nowhere to write the fields; the caller gets the same value
    // back.
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ComponentArchiveFields::WriteNumber(out, TagOf(kWeight), entry, mSettings[kWeight]);
    ComponentArchiveFields::WriteInteger(out, kShapeTag, entry, mShapeKind);
    for (Setting setting : {kFriction, kBounciness, kSizeX, kSizeY, kRadius}) {
        ComponentArchiveFields::WriteNumber(out, TagOf(setting), entry, mSettings[setting]);
    }
    ComponentArchiveFields::WriteFlag(out, kBoundsTag, entry, mSizeToBounds);
    return entry;
}

void PhysicsShapeComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    for (int32_t i = 0; i < kSettingCount; ++i) {
        ComponentArchiveFields::ReadNumber(*archive, TagOf(Setting(i)), entry, 1.0, GetPool(), mSettings[i]);
    }
    mShapeKind = ComponentArchiveFields::ReadInteger(*archive, kShapeTag, entry, kSphere);
    // The fallback here is false although Init sets true: an entry without the flag keeps the
    // sizes read above instead of having them replaced by the bounds.
    mSizeToBounds = ComponentArchiveFields::ReadFlag(*archive, kBoundsTag, entry, false);
}

void PhysicsShapeComponent::SetSizeToBounds(const Handle<GameObject>& shapeObject)
{
    if (!shapeObject.Valid()) {
        return;
    }
    // The scale is applied but not the rotation, so the sizes are those of the unrotated object.
    // CreateShape adds the rotation separately.
    const Region bounds = shapeObject->GetBounds().ApplyScale(shapeObject->GetScale());
    if (bounds.points.empty()) {
        return;
    }
    Vector2 low;
    Vector2 high;
    bounds.GetExtents(low, high);
    // The radius reaches from the centroid to the upper corner, so a circle encloses a rectangular
    // object. Bounds of 30 by 40 at scale 2 give sizes 60 and 80 and a radius of sqrt(30 * 30 + 40
    // * 40) = 50.
    const Vector2 corner = high - bounds.GetCentroid();
    mSettings[kSizeX].Set(double(high.x - low.x), GetPool());
    mSettings[kSizeY].Set(double(high.y - low.y), GetPool());
    mSettings[kRadius].Set(double(std::sqrt(corner.LengthSquared())), GetPool());
}

void PhysicsShapeComponent::CreateShape(const PhysicsBodyId& body, const Handle<GameObject>& shapeObject,
                                        const Handle<GameObject>& bodyObject)
{
    if (!shapeObject.Valid() || !bodyObject.Valid()) {
        return;
    }
    if (mSizeToBounds) {
        SetSizeToBounds(shapeObject);
    }
    PhysicsShapeDef def;
    def.friction = Read(kFriction);
    def.restitution = Read(kBounciness);
    const float scale = PhysicsManager::kScale;
    const float sx = FullSize(Read(kSizeX) * scale);
    const float sy = FullSize(Read(kSizeY) * scale);
    // Both sizes and the radius pass the least-extent limit before a density is worked out, since
    // the weight is divided by products of them.
    const float r = PhysicsValues::Extent(Read(kRadius) * scale);
    // In the body's own frame: the world offset turned back by the body's
    // rotation, and rotations in the physics sense, the opposite of the
    // engine's (as the body's own rotation is).
    const float bodyRotation = bodyObject->GetRotation();
    const Vector2 offset = PhysicsRotation::FromAngle(bodyRotation * kDegreesToRadians)
                               .Apply((shapeObject->GetPosition() - bodyObject->GetPosition()) * scale);
    // With the body at 30 degrees and the shape's object at 50, this is -20. Added to the body's
    // physics rotation of -30 it gives -50, the opposite of the object's 50, as wanted.
    const PhysicsRotation turn =
        PhysicsRotation::FromAngle((bodyRotation - shapeObject->GetRotation()) * kDegreesToRadians);
    // Written so that a negative weight, or one that is not a number, becomes 0 and gives a
    // density of zero.
    const float weight = Read(kWeight) > 0.0f ? Read(kWeight) : 0.0f;

    PhysicsShapeId made;
    switch (mShapeKind) {
    case kRectangle:
    case kRoundedRectangle: {
        // The world takes a density, so the weight is spread over the area: weight 1 on 100 by 50
        // world units is 1 / (1 * 0.5) = 2.
        def.density = weight / (sx * sy);
        // For 120 by 60 world units the rounding is 1.2 / 12 = 0.1 physics units. It does not
        // enter into the density.
        const float rounding = mShapeKind == kRoundedRectangle ? std::max(sx, sy) * kRoundingPart : 0.0f;
        made = PhysicsShape::CreateBox(body, def, PhysicsBox{{sx * 0.5f, sy * 0.5f}, offset, turn, rounding});
        break;
    }
    case kSphere:
        def.density = weight / (kPi * r * r);
        made = PhysicsShape::CreateCircle(body, def, PhysicsCircle{offset, r});
        break;
    case kCapsule: {
        const float hx = sx * 0.5f;
        const float hy = sy * 0.5f;
        // The longer side becomes the axis and half the shorter one the radius. A size of 200 by
        // 80 gives hx 1 and hy 0.4, so the end centres lie 0.6 to either side and the caps bring
        // the full length back to 2. With equal sizes both centres fall on the offset.
        const bool wide = hx > hy;
        const float radius = wide ? hy : hx;
        const float halfLength = wide ? hx : hy;
        const Vector2 along = turn.Apply(wide ? Vector2{hx - hy, 0.0f} : Vector2{0.0f, hy - hx});
        def.density = weight / ((radius * 4.0f / 3.0f + 2.0f * halfLength) * kPi * radius * radius);
        made = PhysicsShape::CreateCapsule(body, def, PhysicsCapsule{offset - along, offset + along, radius});
        break;
    }
    default:
        // An unknown kind leaves mShape and mDensity as they were.
        return;
    }
    // A body that could not take the shape leaves the one made before in place.
    if (!IsNullPhysicsId(made)) {
        // Stored with the shape because SyncShape sets the live density to 0 while the object is
        // disabled and needs this value to restore it.
        mDensity = def.density;
        mShape = made;
    }
}

void PhysicsShapeComponent::SyncShape(const Handle<GameObject>& shapeObject, const PhysicsBodyId& body)
{
    (void)body;
    const float friction = Read(kFriction);
    const float bounciness = Read(kBounciness);
    if (!PhysicsShape::IsValid(mShape)) {
        return;
    }
    PhysicsShape::SetFriction(mShape, friction);
    PhysicsShape::SetRestitution(mShape, bounciness);
    // The mask itself records whether the shape is switched on, so no separate flag is kept, and
    // filter and density are written only when the state changes. The default PhysicsFilter must
    // have a non-zero mask for this to work.
    const bool colliding = PhysicsShape::GetFilter(mShape).maskBits != 0;
    const bool enabled = shapeObject.Valid() && shapeObject->GetEnabled();
    // A disabled part of a body neither collides nor weighs on it.
    if (colliding && !enabled) {
        PhysicsFilter none;
        none.maskBits = 0;
        PhysicsShape::SetFilter(mShape, none);
        PhysicsShape::SetDensity(mShape, 0.0f, true);
    } else if (!colliding && enabled) {
        // This puts back the default filter, not an earlier one, so a filter set elsewhere would
        // not survive being disabled and enabled.
        PhysicsShape::SetFilter(mShape, PhysicsFilter{});
        PhysicsShape::SetDensity(mShape, mDensity, true);
    }
}

bool PhysicsShapeComponent::ShapeValid() const
{
    return PhysicsShape::IsValid(mShape);
}

Region PhysicsShapeComponent::GetShapeAsRegion(const Handle<GameObject>& shapeObject)
{
    if (mSizeToBounds) {
        SetSizeToBounds(shapeObject);
    }
    // The outline is in world units, centred on the origin and unrotated; the object's position
    // and rotation are left to the caller.
    const float hx = Read(kSizeX) * 0.5f;
    const float hy = Read(kSizeY) * 0.5f;
    Region region;
    switch (mShapeKind) {
    case kSphere:
        // 36 points from 0 to 350 degrees; the first is not repeated at the end.
        AddArc(region, Vector2::ZERO, Read(kRadius), 0.0f, 10.0f, 36, SinCos);
        break;
    case kRectangle:
        region.points = {{-hx, -hy}, {-hx, hy}, {hx, hy}, {hx, -hy}};
        break;
    case kRoundedRectangle: {
        // The second limit matters for thin shapes: half sizes of 60 and 2 would ask for 5, but
        // get 2. Without it cy would turn negative and the corner centres would change sides.
        const float r = std::min(std::max(hx, hy) * kRoundingPart, std::min(hx, hy));
        const float cx = hx - r;
        const float cy = hy - r;
        // The corners from the lower right, counter-clockwise; eight steps of 11.25 degrees a quarter.
        AddArc(region, {cx, -cy}, r, 270.0f, 11.25f, 9, CosSin);
        // Each start continues the step count of the arcs before it. The 9 + 8 + 8 + 7 = 32 points
        // make one full turn, with no angle used twice.
        AddArc(region, {cx, cy}, r, 270.0f + 11.25f * 9.0f, 11.25f, 8, CosSin);
        AddArc(region, {-cx, cy}, r, 270.0f + 11.25f * 17.0f, 11.25f, 8, CosSin);
        AddArc(region, {-cx, -cy}, r, 270.0f + 11.25f * 25.0f, 11.25f, 7, CosSin);
        break;
    }
    case kCapsule:
        // Each end is a half turn of 16 points that stops one step short, where the other end
        // takes over. For 80 by 200 the radius is 40 and the centres lie at y -60 and 60.
        if (Read(kSizeX) <= Read(kSizeY)) {
            AddArc(region, {0.0f, -(hy - hx)}, hx, 90.0f, 11.25f, 16, SinCos);
            AddArc(region, {0.0f, hy - hx}, hx, 270.0f, 11.25f, 16, SinCos);
        } else {
            AddArc(region, {-(hx - hy), 0.0f}, hy, 180.0f, 11.25f, 16, SinCos);
            AddArc(region, {hx - hy, 0.0f}, hy, 0.0f, 11.25f, 16, SinCos);
        }
        break;
    default:
        break;
    }
    // Still empty for an unknown kind, so callers must expect a region without points.
    return region;
}

void PhysicsShapeComponent::FillFields(FieldInstance* cells)
{
    for (int32_t i = 0; i < kSettingCount; ++i) {
        mSettings[i].InitFieldInstance(cells[kSettingCells[i]], kFields[kSettingCells[i]]);
    }
    cells[kShapeCell].value.intValue = mShapeKind;
    cells[kBoundsCell].value.boolValue = mSizeToBounds ? 1 : 0;
}

void PhysicsShapeComponent::ApplyFields(const FieldInstance* cells)
{
    // This changes stored values only. While size to bounds is on, sizes typed in here are
    // replaced the next time the bounds are measured.
    for (int32_t i = 0; i < kSettingCount; ++i) {
        mSettings[i].UpdateByFieldInstance(cells[kSettingCells[i]], kFields[kSettingCells[i]], GetPool());
    }
    mShapeKind = cells[kShapeCell].value.intValue;
    mSizeToBounds = cells[kBoundsCell].value.boolValue != 0;
}

} // namespace KS
