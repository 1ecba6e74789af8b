#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <memory>

#include "physics/PhysicsRegistry.h"
#include "physics/PhysicsValues.h"

namespace KS {

namespace {

using Registry = PhysicsRegistry;

// The library destroys the shapes and joints of a body it destroys; their
// slots go with them, so their ids go stale at once.
class Goodbyes : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override { Registry::Joints().Free(Registry::SlotOf(joint)); }
    // Every piece of a shape says goodbye; the first frees the slot, the rest find it free.
    void SayGoodbye(b2Fixture* piece) override { Registry::Shapes().Free(Registry::SlotOf(piece)); }
};

// The library solves a step with velocity and position iterations where the
// sub-stepping solver divides it into sub-steps. The step keeps its length;
// each sub-step becomes two velocity iterations (the usual 4 give the
// library's recommended 8) and position iterations stay at its recommended 3.
constexpr int32_t kVelocityIterationsPerSubStep = 2;
constexpr int32_t kPositionIterations = 3;
constexpr int32_t kMaxSubSteps = 16;

// The library has only a fixed rotation, which stops torques but keeps an
// angular velocity turning the body. A locked motion is held by clearing its
// velocity before the step and after it; a locked linear axis also gets its
// coordinate put back where the lock holds it once the solver has pushed it.
void HoldLockedAxes(Registry::World& world, bool afterStep)
{
    for (int32_t slot : world.lockedBodies) {
        Registry::Body* record = Registry::Bodies().FindAny(slot);
        if (record == nullptr) {
            continue;
        }
        b2Body* body = record->body;
        b2Vec2 velocity = body->GetLinearVelocity();
        if (record->locks.linearX) {
            velocity.x = 0.0f;
        }
        if (record->locks.linearY) {
            velocity.y = 0.0f;
        }
        body->SetLinearVelocity(velocity);
        if (record->locks.angular) {
            body->SetAngularVelocity(0.0f);
        }
        if (!afterStep) {
            continue;
        }
        b2Vec2 position = body->GetPosition();
        const b2Vec2 moved = position;
        if (record->locks.linearX) {
            position.x = record->lockedPosition.x;
        }
        if (record->locks.linearY) {
            position.y = record->lockedPosition.y;
        }
        if (position.x != moved.x || position.y != moved.y) {
            body->SetTransform(position, body->GetAngle());
        }
    }
}

// A spring's stiffness is made from its frequency and its bodies' masses,
// which a shape's weight or a body's type change at any time: made again
// before each step, the spring keeps the frequency it was given.
void KeepSpringFrequencies(Registry::World& world)
{
    for (b2Joint* joint = world.world->GetJointList(); joint != nullptr; joint = joint->GetNext()) {
        const Registry::Joint* record = Registry::Joints().FindAny(Registry::SlotOf(joint));
        if (record == nullptr || !record->spring || joint->GetType() != e_distanceJoint) {
            continue;
        }
        float stiffness = 0.0f;
        float damping = 0.0f;
        b2LinearStiffness(stiffness, damping, record->springHertz, record->springDampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
        auto* spring = static_cast<b2DistanceJoint*>(joint);
        spring->SetStiffness(stiffness);
        spring->SetDamping(damping);
    }
}

// The nearest piece a query filter lets through.
class ClosestRay : public b2RayCastCallback {
public:
    explicit ClosestRay(const PhysicsFilter& filter) : mFilter(filter) {}

    float ReportFixture(b2Fixture* piece, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        const Registry::Shape* shape = Registry::Shapes().FindAny(Registry::SlotOf(piece));
        if (shape == nullptr || piece->IsSensor() || (shape->filter.categoryBits & mFilter.maskBits) == 0 ||
            (shape->filter.maskBits & mFilter.categoryBits) == 0) {
            return -1.0f;  // not seen: the ray goes on
        }
        mSlot = Registry::SlotOf(piece);
        mPoint = point;
        mNormal = normal;
        mFraction = fraction;
        return fraction;  // only nearer pieces from now on
    }

    int32_t mSlot = 0;
    b2Vec2 mPoint{0.0f, 0.0f};
    b2Vec2 mNormal{0.0f, 0.0f};
    float mFraction = 0.0f;

private:
    PhysicsFilter mFilter;
};

} // namespace

PhysicsWorldId PhysicsWorld::Create(const PhysicsWorldDef& def)
{
    Vector2 gravity;
    if (!PhysicsValues::Clamp(def.gravity, gravity)) {
        return PhysicsWorldId{};
    }
    Registry::World record;
    record.world = new b2World(Registry::ToLibrary(gravity));
    record.listener = std::make_shared<Goodbyes>();
    record.world->SetDestructionListener(record.listener.get());
    uint16_t generation = 0;
    const int32_t index1 = Registry::Worlds().Allocate(record, generation);
    return PhysicsWorldId{uint16_t(index1), generation};
}

void PhysicsWorld::Destroy(const PhysicsWorldId& id)
{
    Registry::World* record = Registry::Find(id);
    if (record == nullptr) {
        return;
    }
    b2World* world = record->world;
    // Body by body, so the listener frees every shape and joint slot on the way.
    while (b2Body* body = world->GetBodyList()) {
        const int32_t slot = Registry::SlotOf(body);
        world->DestroyBody(body);
        Registry::Bodies().Free(slot);
    }
    delete world;
    Registry::Worlds().Free(id.index1);
}

bool PhysicsWorld::IsValid(const PhysicsWorldId& id)
{
    return Registry::Find(id) != nullptr;
}

void PhysicsWorld::Step(const PhysicsWorldId& id, float timeStep, int32_t subSteps)
{
    Registry::World* record = Registry::Find(id);
    if (record == nullptr || !std::isfinite(timeStep) || timeStep <= 0.0f) {
        return;
    }
    const int32_t velocityIterations = std::clamp(subSteps, 1, kMaxSubSteps) * kVelocityIterationsPerSubStep;
    HoldLockedAxes(*record, false);
    KeepSpringFrequencies(*record);
    record->world->Step(timeStep, velocityIterations, kPositionIterations);
    HoldLockedAxes(*record, true);
}

void PhysicsWorld::SetGravity(const PhysicsWorldId& id, const Vector2& gravity)
{
    Registry::World* record = Registry::Find(id);
    Vector2 clamped;
    if (record != nullptr && PhysicsValues::Clamp(gravity, clamped)) {
        record->world->SetGravity(Registry::ToLibrary(clamped));
    }
}

Vector2 PhysicsWorld::GetGravity(const PhysicsWorldId& id)
{
    Registry::World* record = Registry::Find(id);
    return record != nullptr ? Registry::FromLibrary(record->world->GetGravity()) : Vector2::ZERO;
}

PhysicsRayResult PhysicsWorld::CastRayClosest(const PhysicsWorldId& id, const Vector2& origin,
                                              const Vector2& translation, const PhysicsFilter& filter)
{
    PhysicsRayResult result;
    Registry::World* record = Registry::Find(id);
    Vector2 from;
    Vector2 along;
    // The library's tree cannot cast an empty ray.
    if (record == nullptr || !PhysicsValues::Clamp(origin, from) || !PhysicsValues::Clamp(translation, along) ||
        along.LengthSquared() <= 0.0f) {
        return result;
    }
    ClosestRay ray(filter);
    record->world->RayCast(&ray, Registry::ToLibrary(from), Registry::ToLibrary(from + along));
    const Registry::Shape* shape = Registry::Shapes().FindAny(ray.mSlot);
    if (shape == nullptr) {
        return result;
    }
    result.shape = PhysicsShapeId{ray.mSlot, shape->world0, Registry::Shapes().GenerationOf(ray.mSlot)};
    result.point = Registry::FromLibrary(ray.mPoint);
    result.normal = Registry::FromLibrary(ray.mNormal);
    result.fraction = ray.mFraction;
    result.hit = true;
    return result;
}

int32_t PhysicsWorld::GetBodyCount(const PhysicsWorldId& id)
{
    Registry::World* record = Registry::Find(id);
    return record != nullptr ? record->world->GetBodyCount() : 0;
}

int32_t PhysicsWorld::GetJointCount(const PhysicsWorldId& id)
{
    Registry::World* record = Registry::Find(id);
    return record != nullptr ? record->world->GetJointCount() : 0;
}

} // namespace KS
