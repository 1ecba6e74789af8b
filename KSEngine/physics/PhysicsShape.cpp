/*
 * Builds circles, boxes and capsules out of one or more Box2D fixtures and presents them as a
 * single shape with one id. A creator checks its input, adds pieces through ShapeBuilder and ends
 * with Finish, which registers the record and marks each piece with its slot. Later calls find
 * that record and apply a change to all the pieces alike. Where pieces overlap, each carries only
 * a share of the density, so that the mass comes out as that of the plain outline.
 */
#include "physics/PhysicsShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/PhysicsRegistry.h"
#include "physics/PhysicsValues.h"

namespace KS {

namespace {

using Registry = PhysicsRegistry;

// Half of each end circle lies inside the capsule's rectangle. Two full circles at half density
// weigh as much as the two half discs that stick out.
constexpr float kCapsuleEndShare = 0.5f;
// Three quarters of each corner circle lie inside the box pieces, so four circles at a quarter
// density weigh as much as the four rounded corners.
constexpr float kRoundedCornerShare = 0.25f;

// The library keeps 16 category bits and a 16-bit group.
b2Filter ToLibrary(const PhysicsFilter& filter)
{
    b2Filter out;
    out.categoryBits = uint16_t(filter.categoryBits & 0xFFFF);
    // Keeps the low 16 bits, so the default mask of all ones becomes 0xFFFF.
    out.maskBits = uint16_t(filter.maskBits & 0xFFFF);
    // Clamped rather than cut, because the sign decides between touching and not touching: 40000
    // becomes 32767, where a plain cast would give -25536.
    out.groupIndex = int16_t(std::clamp(filter.groupIndex, int32_t(std::numeric_limits<int16_t>::min()),
                                        int32_t(std::numeric_limits<int16_t>::max())));
    return out;
}

// A shape being put together from pieces on one body.
class ShapeBuilder {
public:
    // Check Valid before adding pieces or calling Finish, which use the body untested. Friction,
    // restitution and filter are set here once for all the pieces.
    ShapeBuilder(const PhysicsBodyId& body, const PhysicsShapeDef& def) : mBodyId(body)
    {
        Registry::Body* record = Registry::Find(body);
        mBody = record != nullptr ? record->body : nullptr;
        mRecord.body = mBody;
        mRecord.world0 = body.world0;
        mRecord.density = PhysicsValues::NonNegative(def.density);
        mRecord.filter = def.filter;
        mPieceDef.friction = PhysicsValues::NonNegative(def.friction);
        mPieceDef.restitution = PhysicsValues::NonNegative(def.restitution);
        mPieceDef.filter = ToLibrary(def.filter);
    }

    bool Valid() const { return mBody != nullptr; }

    void AddCircle(const Vector2& center, float radius, float share)
    {
        b2CircleShape circle;
        circle.m_p = Registry::ToLibrary(center);
        circle.m_radius = radius;
        Add(circle, share);
    }
    void AddBox(const Vector2& halfSize, const Vector2& center, float angle)
    {
        b2PolygonShape polygon;
        polygon.SetAsBox(halfSize.x, halfSize.y, Registry::ToLibrary(center), angle);
        Add(polygon, 1.0f);
    }

    // Registers the shape; its mass reaches the body once, at the end.
    PhysicsShapeId Finish()
    {
        uint16_t generation = 0;
        const int32_t index1 = Registry::Shapes().Allocate(mRecord, generation);
        for (b2Fixture* piece : mRecord.pieces) {
            // Lets SlotOf lead from any fixture back to the one shape it belongs to.
            piece->GetUserData().pointer = uintptr_t(index1);
        }
        mBody->ResetMassData();
        return PhysicsShapeId{index1, mBodyId.world0, generation};
    }

private:
    void Add(const b2Shape& shape, float share)
    {
        // Points at the caller's local shape, which is enough because CreateFixture makes its own
        // clone.
        mPieceDef.shape = &shape;
        // A density of 2 with a share of 0.25 gives the piece 0.5.
        mPieceDef.density = mRecord.density * share;
        b2Fixture* piece = mBody->CreateFixture(&mPieceDef);
        mRecord.pieces.push_back(piece);
        // Must grow together with pieces: SetDensity pairs the two lists by index.
        mRecord.densityShares.push_back(share);
    }

    PhysicsBodyId mBodyId;
    b2Body* mBody = nullptr;
    b2FixtureDef mPieceDef;
    Registry::Shape mRecord;
};

// Calls change on every piece of a live shape.
template <typename Change>
void ForEachPiece(const PhysicsShapeId& id, Change change)
{
    if (Registry::Shape* shape = Registry::Find(id)) {
        for (b2Fixture* piece : shape->pieces) {
            change(*piece);
        }
    }
}

} // namespace

PhysicsShapeId PhysicsShape::CreateCircle(const PhysicsBodyId& body, const PhysicsShapeDef& def,
                                          const PhysicsCircle& circle)
{
    ShapeBuilder builder(body, def);
    Vector2 center;
    // Input is checked before any piece is made, so a refused shape leaves the body as it was. The
    // other creators do the same.
    if (!builder.Valid() || !PhysicsValues::Clamp(circle.center, center)) {
        return PhysicsShapeId{};
    }
    builder.AddCircle(center, PhysicsValues::Extent(circle.radius), 1.0f);
    return builder.Finish();
}

PhysicsShapeId PhysicsShape::CreateBox(const PhysicsBodyId& body, const PhysicsShapeDef& def, const PhysicsBox& box)
{
    ShapeBuilder builder(body, def);
    Vector2 center;
    if (!builder.Valid() || !PhysicsValues::Clamp(box.center, center)) {
        return PhysicsShapeId{};
    }
    const Vector2 half{PhysicsValues::Extent(box.halfSize.x), PhysicsValues::Extent(box.halfSize.y)};
    const float angle = PhysicsValues::Angle(box.rotation);
    const float radius = std::isfinite(box.radius) ? std::min(box.radius, PhysicsValues::kLimit) : 0.0f;
    // Square corners need one piece. A negative radius or one that is not finite ends up here too.
    if (radius < PhysicsValues::kMinExtent) {
        builder.AddBox(half, center, angle);
        return builder.Finish();
    }
    // The box widened sideways, the strips above and below, the corner circles.
    const PhysicsRotation turn = PhysicsRotation::FromAngle(angle);
    // For half sizes 2 by 1 and radius 0.5, this box has half sizes 2.5 by 1, the strips are 2 by
    // 0.25 centred 1.25 above and below, and the circles sit at (±2, ±1). The three boxes meet
    // without overlapping, so each carries the full density.
    builder.AddBox({half.x + radius, half.y}, center, angle);
    for (float side : {-1.0f, 1.0f}) {
        // The angle turns a strip only about its own centre, so its offset from the box's centre
        // has to be turned separately.
        builder.AddBox({half.x, radius * 0.5f}, center + turn.Apply({0.0f, side * (half.y + radius * 0.5f)}), angle);
        for (float end : {-1.0f, 1.0f}) {
            builder.AddCircle(center + turn.Apply({end * half.x, side * half.y}), radius, kRoundedCornerShare);
        }
    }
    return builder.Finish();
}

PhysicsShapeId PhysicsShape::CreateCapsule(const PhysicsBodyId& body, const PhysicsShapeDef& def,
                                           const PhysicsCapsule& capsule)
{
    ShapeBuilder builder(body, def);
    Vector2 first;
    Vector2 second;
    if (!builder.Valid() || !PhysicsValues::Clamp(capsule.center1, first) ||
        !PhysicsValues::Clamp(capsule.center2, second)) {
        return PhysicsShapeId{};
    }
    const float radius = PhysicsValues::Extent(capsule.radius);
    const Vector2 axis = second - first;
    const float length = std::sqrt(axis.LengthSquared());
    // Ends that meet make a circle.
    if (!(length >= PhysicsValues::kMinExtent)) {
        builder.AddCircle((first + second) * 0.5f, radius, 1.0f);
        return builder.Finish();
    }
    // The box lies along the line between the ends: for (0, 0) and (3, 4) the length is 5, so it
    // is 2.5 by the radius in half sizes, centred at (1.5, 2) and turned by about 0.927 radians.
    builder.AddBox({length * 0.5f, radius}, (first + second) * 0.5f, std::atan2(axis.y, axis.x));
    builder.AddCircle(first, radius, kCapsuleEndShare);
    builder.AddCircle(second, radius, kCapsuleEndShare);
    return builder.Finish();
}

void PhysicsShape::Destroy(const PhysicsShapeId& id, bool updateBodyMass)
{
    Registry::Shape* shape = Registry::Find(id);
    if (shape == nullptr) {
        return;
    }
    // Copied out because the shape's record is gone once its slot is freed, and the body may still
    // be needed after that.
    b2Body* body = shape->body;
    for (b2Fixture* piece : shape->pieces) {
        body->DestroyFixture(piece);
    }
    // Box2D does not report explicitly destroyed fixtures to the listener, so the slot is freed
    // here. For the same reason the list stays intact during the loop.
    Registry::Shapes().Free(id.index1);
    if (updateBodyMass) {
        body->ResetMassData();
    }
}

bool PhysicsShape::IsValid(const PhysicsShapeId& id)
{
    return Registry::Find(id) != nullptr;
}

PhysicsBodyId PhysicsShape::GetBody(const PhysicsShapeId& id)
{
    Registry::Shape* shape = Registry::Find(id);
    if (shape == nullptr) {
        return PhysicsBodyId{};
    }
    // The record holds only the b2Body, so the id is put together again from the slot in its user
    // data and that slot's present generation. A shape's slot is freed along with its body, so a
    // live shape has a live body to name.
    const int32_t slot = Registry::SlotOf(shape->body);
    return PhysicsBodyId{slot, shape->world0, Registry::Bodies().GenerationOf(slot)};
}

void PhysicsShape::SetFriction(const PhysicsShapeId& id, float friction)
{
    // Cleaned once and given to each piece. Box2D keeps the old friction in contacts that already
    // exist; the same goes for restitution.
    ForEachPiece(id, [value = PhysicsValues::NonNegative(friction)](b2Fixture& piece) { piece.SetFriction(value); });
}

float PhysicsShape::GetFriction(const PhysicsShapeId& id)
{
    Registry::Shape* shape = Registry::Find(id);
    // The pieces share one friction, so the first speaks for all. There is a first one because
    // each creator adds a piece before Finish.
    return shape != nullptr ? shape->pieces.front()->GetFriction() : 0.0f;
}

void PhysicsShape::SetRestitution(const PhysicsShapeId& id, float restitution)
{
    ForEachPiece(id,
                 [value = PhysicsValues::NonNegative(restitution)](b2Fixture& piece) { piece.SetRestitution(value); });
}

float PhysicsShape::GetRestitution(const PhysicsShapeId& id)
{
    Registry::Shape* shape = Registry::Find(id);
    return shape != nullptr ? shape->pieces.front()->GetRestitution() : 0.0f;
}

void PhysicsShape::SetDensity(const PhysicsShapeId& id, float density, bool updateBodyMass)
{
    Registry::Shape* shape = Registry::Find(id);
    if (shape == nullptr) {
        return;
    }
    // Holds the density of the whole shape, which GetDensity returns; a piece may carry only a
    // share of it.
    shape->density = PhysicsValues::NonNegative(density);
    for (size_t i = 0; i < shape->pieces.size(); ++i) {
        // For a capsule set to 4, the box gets 4 and each end circle 2.
        shape->pieces[i]->SetDensity(shape->density * shape->densityShares[i]);
    }
    // Box2D leaves the body's mass alone when a fixture's density changes. A caller changing
    // several shapes can pass false until the last one.
    if (updateBodyMass) {
        shape->body->ResetMassData();
    }
}

float PhysicsShape::GetDensity(const PhysicsShapeId& id)
{
    Registry::Shape* shape = Registry::Find(id);
    return shape != nullptr ? shape->density : 0.0f;
}

void PhysicsShape::SetFilter(const PhysicsShapeId& id, const PhysicsFilter& filter)
{
    Registry::Shape* shape = Registry::Find(id);
    if (shape == nullptr) {
        return;
    }
    // The record keeps all 64 bits, so GetFilter gives back what was set although the fixtures
    // hold only 16.
    shape->filter = filter;
    for (b2Fixture* piece : shape->pieces) {
        piece->SetFilterData(ToLibrary(filter));
    }
}

PhysicsFilter PhysicsShape::GetFilter(const PhysicsShapeId& id)
{
    Registry::Shape* shape = Registry::Find(id);
    // A dead id reads as the default filter, with category 1 and a full mask, not as zeros.
    return shape != nullptr ? shape->filter : PhysicsFilter{};
}

} // namespace KS
