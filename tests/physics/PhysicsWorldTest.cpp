/*
 * Drives simulated bodies, shapes, joints and rays through the id-based physics calls and checks
 * what can be read back. Each case gets its own world from the fixture, adds bodies, advances time
 * in fixed steps and then compares positions, angles, masses, ray hits or id validity with values
 * worked out by hand. The ids are the only state the fixture holds, so a case that destroys or
 * replaces the world changes what the later helpers and the teardown act on. The joint cases build
 * on a derived fixture that adds an anchor and a ball to the same world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "physics/PhysicsBody.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

namespace {

using namespace KS;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265f;

// One world with gravity, a static floor whose top is at y = 0, and helpers
// for the bodies the cases drop on it.
class PhysicsWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PhysicsWorldDef def;
        def.gravity = {0.0f, -10.0f};
        mWorld = PhysicsWorld::Create(def);
        ASSERT_TRUE(PhysicsWorld::IsValid(mWorld));
        // The centre lies half a unit below zero and the box is half a unit high each way, which
        // puts the top at y = 0.
        mFloor = AddBody(PhysicsBodyType::kStatic, {0.0f, -0.5f});
        PhysicsShape::CreateBox(mFloor, PhysicsShapeDef{}, PhysicsBox{.halfSize = {50.0f, 0.5f}});
    }
    // Destroys whatever world mWorld names at the end of the case, so a case that swaps the world
    // must store the new id there.
    void TearDown() override { PhysicsWorld::Destroy(mWorld); }

    PhysicsBodyId AddBody(PhysicsBodyType type, const Vector2& position) const
    {
        PhysicsBodyDef def;
        def.type = type;
        def.position = position;
        return PhysicsBody::Create(mWorld, def);
    }
    // The crate is a 1 by 1 box, so at rest on the floor its centre is at y = 0.5. Many expected
    // heights below rest on this.
    PhysicsBodyId AddCrate(const Vector2& position, const PhysicsFilter& filter = PhysicsFilter{}) const
    {
        PhysicsBodyId body = AddBody(PhysicsBodyType::kDynamic, position);
        PhysicsShapeDef def;
        def.filter = filter;
        PhysicsShape::CreateBox(body, def, PhysicsBox{.halfSize = {0.5f, 0.5f}});
        return body;
    }
    // Sixty steps make one simulated second, so Steps(120) covers two. With gravity at 10, a fall
    // of 1.5 units takes about 0.55 seconds.
    void Steps(int count) const
    {
        for (int i = 0; i < count; ++i) {
            PhysicsWorld::Step(mWorld, kStep, PhysicsWorld::kDefaultSubSteps);
        }
    }

    PhysicsWorldId mWorld;
    PhysicsBodyId mFloor;
};

// Ids ------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, AStaleIdFailsEveryCheckEvenWhenItsSlotIsReused)
{
    PhysicsBodyId first = AddCrate({0.0f, 5.0f});
    PhysicsBody::Destroy(first);
    EXPECT_FALSE(PhysicsBody::IsValid(first));
    // The freed slot comes back with another generation.
    PhysicsBodyId second = AddCrate({3.0f, 5.0f});
    // The case counts on the slot being handed out again at once. With a different index the
    // checks below would pass without testing the generation.
    EXPECT_EQ(second.index1, first.index1);
    EXPECT_NE(second.generation, first.generation);
    EXPECT_FALSE(PhysicsBody::IsValid(first));
    // Calls through the stale id reach nothing.
    PhysicsBody::SetLinearVelocity(first, {100.0f, 0.0f});
    PhysicsBody::Destroy(first);
    EXPECT_TRUE(PhysicsBody::IsValid(second));
    // No step has run, so gravity has added nothing and an exact zero shows that the write through
    // the stale id did not land here.
    EXPECT_EQ(PhysicsBody::GetLinearVelocity(second), Vector2::ZERO);
    // The body was at (0, 5) when it was destroyed, so zero is the answer for a stale id and not a
    // leftover position.
    EXPECT_EQ(PhysicsBody::GetPosition(first), Vector2::ZERO);
    EXPECT_FALSE(PhysicsBody::IsValid(PhysicsBodyId{}));
}

TEST_F(PhysicsWorldTest, DestroyingABodyTakesItsShapesAndJointsWithIt)
{
    PhysicsBodyId a = AddCrate({0.0f, 5.0f});
    PhysicsBodyId b = AddCrate({2.0f, 5.0f});
    // This is the second shape on the body, next to the crate's own box, so destruction has to
    // handle more than one shape.
    PhysicsShapeId capsule =
        PhysicsShape::CreateCapsule(a, PhysicsShapeDef{}, PhysicsCapsule{{0.0f, 0.5f}, {0.0f, 1.5f}, 0.25f});
    PhysicsDistanceJointDef rod;
    rod.bodyA = a;
    rod.bodyB = b;
    rod.length = 2.0f;
    PhysicsJointId joint = PhysicsJoint::CreateDistance(rod);
    ASSERT_TRUE(PhysicsShape::IsValid(capsule));
    ASSERT_TRUE(PhysicsJoint::IsValid(joint));

    PhysicsBody::Destroy(a);
    EXPECT_FALSE(PhysicsShape::IsValid(capsule));
    EXPECT_FALSE(PhysicsJoint::IsValid(joint));
    // The joint goes although its other body, b, is still alive.
    EXPECT_EQ(PhysicsWorld::GetJointCount(mWorld), 0);
    // A new shape in the freed slots is not reached through the old ids.
    PhysicsShapeId reused = PhysicsShape::CreateCircle(b, PhysicsShapeDef{}, PhysicsCircle{{0.0f, 0.0f}, 0.5f});
    EXPECT_FALSE(PhysicsShape::IsValid(capsule));
    EXPECT_TRUE(PhysicsShape::IsValid(reused));
    PhysicsShape::SetFriction(capsule, 0.0f);
    // Had the stale capsule id reached the new circle, its friction would now be the 0 written
    // above.
    EXPECT_FLOAT_EQ(PhysicsShape::GetFriction(reused), PhysicsShapeDef{}.friction);
}

TEST_F(PhysicsWorldTest, ADestroyedWorldLeavesEveryIdInItStale)
{
    PhysicsBodyId crate = AddCrate({0.0f, 5.0f});
    PhysicsWorld::Destroy(mWorld);
    EXPECT_FALSE(PhysicsWorld::IsValid(mWorld));
    EXPECT_FALSE(PhysicsBody::IsValid(crate));
    EXPECT_FALSE(PhysicsBody::IsValid(mFloor));
    Steps(1);  // a stale world steps nothing
    PhysicsWorldId old = mWorld;
    // The new world goes into mWorld so that TearDown has a live one to destroy. It also gives the
    // old ids a chance to match a reused world slot, which the checks below rule out.
    mWorld = PhysicsWorld::Create(PhysicsWorldDef{});
    EXPECT_FALSE(SamePhysicsId(old, mWorld));
    EXPECT_FALSE(PhysicsBody::IsValid(crate));
    // SetUp does not run again, so the new world has no floor and mFloor stays stale.
    EXPECT_EQ(PhysicsWorld::GetBodyCount(mWorld), 0);
}

// Masses ---------------------------------------------------------------------

struct MassCase {
    const char* name;
    int kind;  // 0 circle, 1 box, 2 rounded box, 3 capsule
    float a;   // radius, or half width
    float b;   // half height, or capsule half distance between the centres
    // Rounds the corners of a box or the ends of a capsule. A circle leaves it at 0 and takes its
    // size from a.
    float radius;
    // The rounded box adds up its 2 by 1 core (2.0), a strip 0.25 wide along the perimeter of 6
    // (1.5) and four quarter circles that make one whole (about 0.196). That gives about 3.696, or
    // a mass of 7.393 at density 2.
    float area;
};

// Areas of the one shape each kind stands for, with density 2.
const MassCase kMassCases[] = {
    {"circle", 0, 0.5f, 0.0f, 0.0f, kPi * 0.25f},
    {"box", 1, 1.0f, 0.5f, 0.0f, 2.0f},
    {"rounded box", 2, 1.0f, 0.5f, 0.25f, 2.0f + 4.0f * 0.25f * 1.5f + kPi * 0.0625f},
    {"capsule", 3, 0.5f, 1.0f, 0.5f, kPi * 0.25f + 2.0f * 1.0f},
};

// Each shape is placed off the body's origin, and the boxes are also turned by 0.7 radians,
// because neither may change the mass. The mass is read without a step, so it has to be up to date
// as soon as the shape is made.
TEST_F(PhysicsWorldTest, EveryShapeWeighsItsAreaTimesItsDensityAboutItsCentre)
{
    for (const MassCase& shape : kMassCases) {
        SCOPED_TRACE(shape.name);
        PhysicsBodyId body = AddBody(PhysicsBodyType::kDynamic, {10.0f, 10.0f});
        PhysicsShapeDef def;
        def.density = 2.0f;
        const Vector2 centre{0.3f, -0.2f};
        switch (shape.kind) {
        case 0: PhysicsShape::CreateCircle(body, def, PhysicsCircle{centre, shape.a}); break;
        case 1:
        case 2:
            // Both box kinds share this call, since a plain box is one with a corner radius of 0.
            PhysicsShape::CreateBox(body, def,
                                    PhysicsBox{{shape.a, shape.b}, centre, PhysicsRotation::FromAngle(0.7f), shape.radius});
            break;
        default:
            // The two end centres lie b above and below the shape's centre, so b = 1 gives a
            // straight part 2 long.
            PhysicsShape::CreateCapsule(body, def,
                                        PhysicsCapsule{centre - Vector2{0.0f, shape.b}, centre + Vector2{0.0f, shape.b},
                                                       shape.radius});
            break;
        }
        EXPECT_NEAR(PhysicsBody::GetMass(body), 2.0f * shape.area, 1e-4f);
        PhysicsBody::Destroy(body);
    }
}

TEST_F(PhysicsWorldTest, ACapsuleCollidesAlongItsWholeOutline)
{
    // A capsule lying on its side, 3 long and 1 thick, settles on the floor
    // with its axis at its radius, and a ray meets its round end.
    PhysicsBodyId body = AddBody(PhysicsBodyType::kDynamic, {0.0f, 2.0f});
    PhysicsShape::CreateCapsule(body, PhysicsShapeDef{}, PhysicsCapsule{{-1.0f, 0.0f}, {1.0f, 0.0f}, 0.5f});
    // Three seconds are far more than the fall of 1.5 units needs, which leaves time for the
    // capsule to come to rest.
    Steps(180);
    EXPECT_NEAR(PhysicsBody::GetPosition(body).y, 0.5f, 0.02f);
    // The second vector is a translation, not an end point: the ray runs from x = -5 to x = 0 at
    // the height of the resting axis. It should stop 1.5 left of the body, half the straight part
    // (1.0) plus the radius (0.5).
    const PhysicsRayResult end =
        PhysicsWorld::CastRayClosest(mWorld, {-5.0f, 0.5f}, {5.0f, 0.0f}, PhysicsFilter{});
    ASSERT_TRUE(end.hit);
    EXPECT_NEAR(end.point.x, PhysicsBody::GetPosition(body).x - 1.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, ADensityOfZeroOrBelowOrNotANumberWeighsNothing)
{
    for (float density : {0.0f, -3.0f, kNaN}) {
        PhysicsBodyId body = AddBody(PhysicsBodyType::kStatic, {10.0f, 10.0f});
        PhysicsShapeDef def;
        def.density = density;
        PhysicsShapeId shape = PhysicsShape::CreateBox(body, def, PhysicsBox{.halfSize = {1.0f, 1.0f}});
        // NaN equals nothing, not even itself, so this also fails if the NaN density is stored as
        // given.
        EXPECT_EQ(PhysicsShape::GetDensity(shape), 0.0f) << density;
        PhysicsBody::Destroy(body);
    }
}

// Motion locks -----------------------------------------------------------------

struct LockCase {
    // The initialisers below fill this in the order x, y, rotation.
    PhysicsMotionLocks locks;
    bool xMoves;
    bool yMoves;
    bool turns;
};

// Half a second from a height of 20 keeps the crate clear of the floor. With an upward speed of 4
// it is still about 0.7 above its start, and at 2 radians per second it has turned about 1 radian,
// so a free axis cannot be back at its starting value. The comparisons are exact, so a locked axis
// may not drift at all.
TEST_F(PhysicsWorldTest, ALockedAxisHoldsWhileTheOthersMove)
{
    const LockCase cases[] = {
        {{false, false, false}, true, true, true},
        {{true, false, false}, false, true, true},
        {{false, true, false}, true, false, true},
        {{false, false, true}, true, true, false},
        {{true, true, true}, false, false, false},
    };
    for (const LockCase& lock : cases) {
        SCOPED_TRACE(testing::Message() << lock.locks.linearX << lock.locks.linearY << lock.locks.angular);
        PhysicsBodyId body = AddCrate({0.0f, 20.0f});
        // The locks come first, so they have to hold against velocities and an impulse given
        // afterwards.
        PhysicsBody::SetMotionLocks(body, lock.locks);
        PhysicsBody::SetLinearVelocity(body, {3.0f, 4.0f});
        PhysicsBody::SetAngularVelocity(body, 2.0f);
        PhysicsBody::ApplyLinearImpulseToCenter(body, {5.0f, 0.0f}, true);
        Steps(30);
        const Vector2 at = PhysicsBody::GetPosition(body);
        EXPECT_EQ(at.x != 0.0f, lock.xMoves);
        EXPECT_EQ(at.y != 20.0f, lock.yMoves);
        EXPECT_EQ(PhysicsBody::GetRotation(body).Angle() != 0.0f, lock.turns);
        PhysicsBody::Destroy(body);
    }
}

// A lock stops motion from forces but not a direct placement: SetTransform moves the crate to x =
// 4 in spite of the lock on x, and the lock then holds it at the new place.
TEST_F(PhysicsWorldTest, ALockedBodyPlacedElsewhereIsHeldThereAndALockResting)
{
    PhysicsBodyId body = AddCrate({0.0f, 0.5f});
    PhysicsBody::SetMotionLocks(body, {true, false, false});
    PhysicsBody::SetTransform(body, {4.0f, 0.5f}, PhysicsRotation{});
    PhysicsBody::ApplyForceToCenter(body, {1000.0f, 0.0f}, true);
    Steps(10);
    EXPECT_FLOAT_EQ(PhysicsBody::GetPosition(body).x, 4.0f);
    // Unlocked, the same push moves it.
    PhysicsBody::SetMotionLocks(body, {});
    PhysicsBody::ApplyForceToCenter(body, {1000.0f, 0.0f}, true);
    Steps(10);
    // The half unit of margin keeps a slight drift from passing as the push.
    EXPECT_GT(PhysicsBody::GetPosition(body).x, 4.5f);
}

// Filters and rays ---------------------------------------------------------------

struct FilterCase {
    const char* name;
    // The values are category, mask and group, in that order. One side's mask is enough to refuse
    // a pair, as in the second case, where only the upper crate leaves out category 2. A shared
    // group that is not 0 overrides the masks: negative never meets, positive always does.
    PhysicsFilter lower;
    PhysicsFilter upper;
    bool collide;
};

TEST_F(PhysicsWorldTest, FiltersDecideWhetherTwoBodiesMeetOrPassThrough)
{
    const FilterCase cases[] = {
        {"defaults", {}, {}, true},
        {"category outside the mask", {2, ~uint64_t(0), 0}, {4, ~uint64_t(0) & ~uint64_t(2), 0}, false},
        {"mask 0", {1, 0, 0}, {}, false},
        {"the same negative group", {1, ~uint64_t(0), -3}, {1, ~uint64_t(0), -3}, false},
        {"the same positive group over masks", {2, 0, 5}, {4, 0, 5}, true},
    };
    for (const FilterCase& filter : cases) {
        SCOPED_TRACE(filter.name);
        // The lower crate sits on the floor; the upper one falls onto it
        // unless they pass, when it comes to rest on the floor inside it.
        // The floor meets both: its default filter touches categories 2 and 4.
        PhysicsBodyId lower = AddCrate({0.0f, 0.5f}, filter.lower);
        PhysicsBodyId upper = AddCrate({0.0f, 3.0f}, filter.upper);
        // Fully locked, the lower crate stays at y = 0.5 even where its mask of 0 means that the
        // floor does not hold it up.
        PhysicsBody::SetMotionLocks(lower, {true, true, true});
        // Free only in y, the upper crate falls straight down and can neither tip over nor be
        // pushed off sideways.
        PhysicsBody::SetMotionLocks(upper, {true, false, true});
        Steps(120);
        const float top = PhysicsBody::GetPosition(upper).y;
        if (filter.collide) {
            // The lower crate's top is at 1.0, so a crate resting on it has its centre at 1.5. One
            // that passed through rests at 0.5, and the limit of 1.0 below lies between the two.
            EXPECT_NEAR(top, 1.5f, 0.05f);
        } else {
            EXPECT_LT(top, 1.0f);
        }
        // Both crates go before the next case, which would otherwise drop its own onto them.
        PhysicsBody::Destroy(lower);
        PhysicsBody::Destroy(upper);
    }
}

TEST_F(PhysicsWorldTest, ARayFindsTheNearestShapeItMaySeeAndMissesOtherwise)
{
    PhysicsBodyId near = AddBody(PhysicsBodyType::kStatic, {0.0f, 5.0f});
    PhysicsShapeId nearShape = PhysicsShape::CreateBox(near, PhysicsShapeDef{}, PhysicsBox{.halfSize = {0.5f, 0.5f}});
    PhysicsBodyId far = AddBody(PhysicsBodyType::kStatic, {0.0f, 10.0f});
    PhysicsShapeId farShape = PhysicsShape::CreateCircle(far, PhysicsShapeDef{}, PhysicsCircle{{}, 1.0f});

    // The ray climbs from y = 2 to y = 22. The box begins at 5 - 0.5 = 4.5 and the circle at 10 -
    // 1 = 9, so the box comes first.
    PhysicsRayResult up = PhysicsWorld::CastRayClosest(mWorld, {0.0f, 2.0f}, {0.0f, 20.0f}, PhysicsFilter{});
    ASSERT_TRUE(up.hit);
    EXPECT_TRUE(SamePhysicsId(up.shape, nearShape));
    EXPECT_NEAR(up.point.y, 4.5f, 1e-3f);
    // The normal points out of the surface, back towards the start of the ray.
    EXPECT_NEAR(up.normal.y, -1.0f, 1e-3f);

    // A shape that collides with nothing is not seen either: the ray goes on to the next.
    PhysicsFilter none;
    none.maskBits = 0;
    // No step follows, so the new filter must count for the very next ray.
    PhysicsShape::SetFilter(nearShape, none);
    up = PhysicsWorld::CastRayClosest(mWorld, {0.0f, 2.0f}, {0.0f, 20.0f}, PhysicsFilter{});
    ASSERT_TRUE(up.hit);
    EXPECT_TRUE(SamePhysicsId(up.shape, farShape));
    EXPECT_NEAR(up.point.y, 9.0f, 1e-3f);

    // Beside everything, too short, empty or not a number: a miss.
    const Vector2 misses[][2] = {{{5.0f, 2.0f}, {0.0f, 20.0f}}, {{0.0f, 2.0f}, {0.0f, 1.0f}},
                                 {{0.0f, 2.0f}, {0.0f, 0.0f}},  {{kNaN, 2.0f}, {0.0f, 20.0f}}};
    // The box is still filtered out, so only the circle is left to hit: the first ray passes 5 to
    // its side, and the second ends at y = 3, well short of 9.
    for (const auto& miss : misses) {
        const PhysicsRayResult result = PhysicsWorld::CastRayClosest(mWorld, miss[0], miss[1], PhysicsFilter{});
        EXPECT_FALSE(result.hit);
        EXPECT_TRUE(IsNullPhysicsId(result.shape));
    }
}

// Joints ---------------------------------------------------------------------------

// A ball hangs from a static anchor at (0, 10) and swings.
class HangingBallTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because AddBody needs the world it creates.
        PhysicsWorldTest::SetUp();
        mAnchor = AddBody(PhysicsBodyType::kStatic, {0.0f, 10.0f});
        // The ball starts level with the anchor and 2 away, so a joint of length 2 begins without
        // any error to correct.
        mBall = AddBody(PhysicsBodyType::kDynamic, {2.0f, 10.0f});
        PhysicsShape::CreateCircle(mBall, PhysicsShapeDef{}, PhysicsCircle{{}, 0.25f});
    }
    float Distance() const
    {
        const Vector2 d = PhysicsBody::GetPosition(mBall) - PhysicsBody::GetPosition(mAnchor);
        return std::sqrt(d.LengthSquared());
    }

    PhysicsBodyId mAnchor;
    PhysicsBodyId mBall;
};

// The ball starts level with the anchor and swings down to about y = 8, well above the floor.
// Checking every 10 steps over two seconds catches a rod that stretches only at the bottom, where
// the pull is greatest.
TEST_F(HangingBallTest, ARodKeepsItsLengthAsTheBallSwings)
{
    PhysicsDistanceJointDef rod;
    rod.bodyA = mAnchor;
    rod.bodyB = mBall;
    rod.length = 2.0f;
    ASSERT_TRUE(PhysicsJoint::IsValid(PhysicsJoint::CreateDistance(rod)));
    for (int i = 0; i < 12; ++i) {
        Steps(10);
        EXPECT_NEAR(Distance(), 2.0f, 0.02f);
    }
}

TEST_F(HangingBallTest, ASpringStretchesOnlyWithinItsLimitsGivenInEitherOrder)
{
    PhysicsDistanceJointDef spring;
    spring.bodyA = mAnchor;
    spring.bodyB = mBall;
    spring.length = 2.0f;
    spring.enableSpring = true;
    spring.hertz = 0.5f;
    spring.dampingRatio = 0.1f;
    spring.enableLimit = true;
    // The limits are swapped on purpose and must act as 1.5 to 2.5.
    spring.minLength = 2.5f;
    spring.maxLength = 1.5f;
    ASSERT_TRUE(PhysicsJoint::IsValid(PhysicsJoint::CreateDistance(spring)));
    float longest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        // Single steps keep a short peak between two readings from being missed.
        Steps(1);
        longest = std::max(longest, Distance());
        EXPECT_GT(Distance(), 1.45f);
    }
    // A soft spring lets the ball fall; the limit stops it.
    EXPECT_NEAR(longest, 2.5f, 0.05f);
}

TEST_F(HangingBallTest, AHingeLimitsTheAngleBetweenItsLimitsGivenInEitherOrder)
{
    // A bar on a hinge at the anchor, pointing right; gravity pulls it down
    // to the lower limit of -0.5 radians and no further.
    PhysicsBodyId bar = AddBody(PhysicsBodyType::kDynamic, {0.0f, 10.0f});
    // The box is centred 1 to the right of the body's origin, which puts the bar's left end on the
    // hinge and lets its weight turn it.
    PhysicsShape::CreateBox(bar, PhysicsShapeDef{}, PhysicsBox{.halfSize = {1.0f, 0.1f}, .center = {1.0f, 0.0f}});
    PhysicsRevoluteJointDef hinge;
    hinge.bodyA = mAnchor;
    hinge.bodyB = bar;
    hinge.enableLimit = true;
    // Swapped as well: the range has to be read as -0.5 to 0.3, which contains the starting angle
    // of 0.
    hinge.lowerAngle = 0.3f;
    hinge.upperAngle = -0.5f;
    ASSERT_TRUE(PhysicsJoint::IsValid(PhysicsJoint::CreateRevolute(hinge)));
    float lowest = 0.0f;
    for (int i = 0; i < 180; ++i) {
        Steps(1);
        lowest = std::min(lowest, PhysicsBody::GetRotation(bar).Angle());
    }
    // The lowest angle shows that the bar did not swing past the limit on the way, and the final
    // angle that it stays there.
    EXPECT_NEAR(lowest, -0.5f, 0.03f);
    EXPECT_NEAR(PhysicsBody::GetRotation(bar).Angle(), -0.5f, 0.03f);
    EXPECT_NEAR(PhysicsBody::GetPosition(bar).x, 0.0f, 0.01f) << "the hinge holds";
}

TEST_F(HangingBallTest, AJointToItselfToAGoneBodyOrAcrossWorldsIsNotMade)
{
    PhysicsDistanceJointDef rod;
    rod.bodyA = mBall;
    rod.bodyB = mBall;
    EXPECT_TRUE(IsNullPhysicsId(PhysicsJoint::CreateDistance(rod)));
    PhysicsBodyId gone = AddCrate({5.0f, 5.0f});
    PhysicsBody::Destroy(gone);
    rod.bodyB = gone;
    EXPECT_TRUE(IsNullPhysicsId(PhysicsJoint::CreateDistance(rod)));
    PhysicsWorldId other = PhysicsWorld::Create(PhysicsWorldDef{});
    PhysicsBodyDef def;
    // This body is valid, so only its being in another world can make the joint fail.
    rod.bodyB = PhysicsBody::Create(other, def);
    EXPECT_TRUE(IsNullPhysicsId(PhysicsJoint::CreateDistance(rod)));
    PhysicsRevoluteJointDef hinge;
    hinge.bodyA = mBall;
    hinge.bodyB = mBall;
    EXPECT_TRUE(IsNullPhysicsId(PhysicsJoint::CreateRevolute(hinge)));
    // TearDown destroys only mWorld, so the second world has to be destroyed here.
    PhysicsWorld::Destroy(other);
    EXPECT_EQ(PhysicsWorld::GetJointCount(mWorld), 0);
}

// Hostile values -----------------------------------------------------------------------

TEST_F(PhysicsWorldTest, HostileNumbersLeaveTheWorldFinite)
{
    PhysicsBodyId crate = AddCrate({0.0f, 2.0f});
    const float huge = 1e30f;
    const float inf = std::numeric_limits<float>::infinity();
    // Refused outright.
    PhysicsBody::SetTransform(crate, {kNaN, 0.0f}, PhysicsRotation{});
    PhysicsBody::SetLinearVelocity(crate, {inf, 0.0f});
    PhysicsBody::ApplyLinearImpulseToCenter(crate, {0.0f, kNaN}, true);
    PhysicsBody::ApplyTorque(crate, kNaN, true);
    PhysicsWorld::SetGravity(mWorld, {kNaN, 0.0f});
    // No step has run yet, so the position must be exactly the one the crate was made with.
    EXPECT_EQ(PhysicsBody::GetPosition(crate), (Vector2{0.0f, 2.0f}));
    EXPECT_EQ(PhysicsWorld::GetGravity(mWorld), (Vector2{0.0f, -10.0f}));
    EXPECT_TRUE(IsNullPhysicsId(PhysicsBody::Create(mWorld, PhysicsBodyDef{.position = {kNaN, 0.0f}})));
    // Held within bounds.
    PhysicsBodyId flung = AddCrate({0.0f, 5.0f});
    // Squaring 1e30 overflows a float to infinity, so such values must be cut down before the
    // solver multiplies them.
    PhysicsBody::SetLinearVelocity(flung, {huge, -huge});
    PhysicsBody::ApplyForceToCenter(flung, {huge, huge}, true);
    PhysicsBody::SetAngularVelocity(flung, huge);
    PhysicsBodyId far = AddCrate({huge, huge});
    // Shapes without size, a rotation of zero length.
    PhysicsBodyId flat = AddBody(PhysicsBodyType::kDynamic, {1.0f, 3.0f});
    PhysicsShape::CreateBox(flat, PhysicsShapeDef{}, PhysicsBox{{0.0f, -1.0f}, {}, PhysicsRotation{0.0f, 0.0f}, kNaN});
    PhysicsShape::CreateCircle(flat, PhysicsShapeDef{}, PhysicsCircle{{}, 0.0f});
    PhysicsShape::CreateCapsule(flat, PhysicsShapeDef{}, PhysicsCapsule{{}, {}, -1.0f});
    // A dynamic body needs a mass above zero to be moved by forces, even when its shapes were
    // given zero, negative or NaN sizes.
    EXPECT_GT(PhysicsBody::GetMass(flat), 0.0f);
    Steps(120);
    for (PhysicsBodyId body : {crate, flung, far, flat}) {
        const Vector2 at = PhysicsBody::GetPosition(body);
        const Vector2 v = PhysicsBody::GetLinearVelocity(body);
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(v.x) && std::isfinite(v.y));
        EXPECT_TRUE(std::isfinite(PhysicsBody::GetRotation(body).Angle()));
    }
    EXPECT_LE(std::fabs(PhysicsBody::GetPosition(far).x), 1e6f);
    // The crate started at y = 2, so landing at 0.5 shows that it still obeys gravity after the
    // refused calls.
    EXPECT_NEAR(PhysicsBody::GetPosition(crate).y, 0.5f, 0.02f) << "the crate still lands";
}

} // namespace
