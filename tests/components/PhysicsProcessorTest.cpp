/*
 * Runs small scenes frame by frame and checks where objects are drawn, what their bodies report
 * and how many fixed steps were taken. The usual order is to build a PhysicsScene, add and set up
 * objects, then call Frame: the first frame only makes the bodies, and later frames step them.
 * Positions, sizes and speeds are given in world units, 100 to a physics unit, so values read
 * straight from PhysicsBody need kScale. Simulated objects are drawn from a body's last two steps,
 * so when no time is left over they show the step before the latest, and many expected values
 * count one step fewer than was run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/PhysicsComponent.h"
#include "components/PhysicsManager.h"
#include "components/PhysicsProcessor.h"
#include "components/PhysicsScene.h"
#include "components/PhysicsShapeComponent.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::PhysicsBody;
using KS::PhysicsComponent;
using KS::PhysicsManager;
using KS::PhysicsShapeComponent;
using KS::PhysicsWorld;
using KS::Vector2;

// Kept as int32_t, the type the helpers and case tables use for body types and shape kinds.
constexpr int32_t kStatic = PhysicsComponent::kStatic;
constexpr int32_t kDynamic = PhysicsComponent::kDynamic;
constexpr int32_t kSphere = PhysicsShapeComponent::kSphere;
constexpr int32_t kRectangle = PhysicsShapeComponent::kRectangle;
constexpr float kPi = 3.1415927f;

void SetNumber(const Handle<PhysicsShapeComponent>& shape, PhysicsShapeComponent::Setting setting, float value)
{
    shape->SetSetting(setting, KS::ValueReference(double(value)));
}

// A body whose shape does not bounce.
Handle<GameObject> AddDeadBody(const PhysicsScene& scene, int32_t type, const Vector2& position, const Vector2& size)
{
    // No weight is passed, so these bodies get AddBody's default. Bounciness has to be zero here
    // because the tests read resting heights after a fixed number of frames, when a bouncing crate
    // could still be in the air.
    Handle<GameObject> object = scene.AddBody(type, position, kRectangle, size);
    SetNumber(object->GetComponent<PhysicsShapeComponent>(), PhysicsShapeComponent::kBounciness, 0.0f);
    return object;
}
// A floor 2000 wide whose top is at y = 100.
Handle<GameObject> AddFloor(const PhysicsScene& scene)
{
    // Centre 50 plus half of 100 gives the top at 100. It spans x from -1000 to 1000, which is why
    // a lift put at 1500 and a ray at 3000 are clear of it.
    return AddDeadBody(scene, kStatic, {0.0f, 50.0f}, {2000.0f, 100.0f});
}
// A crate 100 on a side.
Handle<GameObject> AddCrate(const PhysicsScene& scene, const Vector2& position)
{
    // Half a side is 50, so a crate at rest has its centre 50 above whatever holds it: 150 on the
    // floor.
    return AddDeadBody(scene, kDynamic, position, {100.0f, 100.0f});
}
// An object's rotation as a turn from upright, -180 to 180.
float Tilt(const GameObject& object)
{
    // std::remainder takes off the nearest multiple of 360, so 330 gives -30 and 359.9 gives about
    // -0.1. A plain fmod would leave a small turn to the left looking like almost a full turn.
    return std::remainder(object.GetLocalRotation(), 360.0f);
}

// The simulation clock ----------------------------------------------------------------

struct ClockCase {
    // delta is the length of a frame in seconds. steps is the total after all the frames, not per
    // frame, and alpha is the time left over as a fraction of one fixed step.
    float delta;
    int frames;
    int steps;
    float alpha;
};

TEST(PhysicsProcessorTest, EachFrameRunsTheFixedStepsItsDeltaAllowsAndKeepsTheRest)
{
    // Five frames of 1/120 are two and a half steps of 1/60: two are run and alpha is 0.5. A frame
    // of 0.1 is worth six steps but only four run, and the rest is dropped rather than carried
    // over, so three such frames give 12 steps and not 18.
    const ClockCase cases[] = {
        {1.0f / 60.0f, 3, 3, 0.0f},
        {1.0f / 120.0f, 1, 0, 0.5f},
        {1.0f / 120.0f, 2, 1, 0.0f},
        {1.0f / 120.0f, 5, 2, 0.5f},
        {0.1f, 1, 4, 0.0f},  // cut to four steps; a few billionths are left
        {0.1f, 3, 12, 0.0f},
        {1.0f / 30.0f, 2, 4, 0.0f},
    };
    for (const ClockCase& clock : cases) {
        SCOPED_TRACE(testing::Message() << clock.delta << " x " << clock.frames);
        PhysicsScene scene;
        scene.SetDelta(clock.delta);
        AddFloor(scene);
        scene.Frames(clock.frames);
        EXPECT_EQ(scene.Manager()->GetStepCount(), clock.steps);
        EXPECT_NEAR(scene.Manager()->GetStepAlpha(), clock.alpha, 1e-4f);
        // A full step left in the accumulator would mean one that was due and not run.
        EXPECT_LT(scene.Manager()->GetAccumulator(), PhysicsManager::kFixedStep);
    }
}

TEST(PhysicsProcessorTest, ABodyIsDrawnBetweenItsLastTwoSteps)
{
    PhysicsScene scene;
    // Half a step per frame, so every second frame steps and the frames between show alpha at 0.5.
    scene.SetDelta(1.0f / 120.0f);
    Handle<GameObject> ball = scene.AddBody(kDynamic, {0.0f, 500.0f}, kSphere, {20.0f, 20.0f});
    const Handle<PhysicsComponent> body = PhysicsScene::Body(ball);
    scene.Frames(2);  // made in the first, stepped in the second
    // The body holds physics units, and dividing by kScale gives world units to compare with the
    // object. It has to be read now, since the next step overwrites it.
    const Vector2 first = PhysicsBody::GetPosition(body->GetBody()) / PhysicsManager::kScale;
    scene.Frames(2);  // a frame between steps, then the second step
    const Vector2 second = PhysicsBody::GetPosition(body->GetBody()) / PhysicsManager::kScale;
    // If the ball had not moved between the two steps, the checks below would pass for any blend
    // of them.
    ASSERT_LT(second.y, first.y);
    // Just after a step the object shows the step before it; halfway to the
    // next one it lies between the two.
    EXPECT_NEAR(ball->GetPosition().y, first.y, 1e-3f);
    // The fifth frame adds half a step without stepping, so the body still stands at second while
    // the object moves to the midpoint.
    scene.Frame();
    EXPECT_NEAR(scene.Manager()->GetStepAlpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(ball->GetPosition().y, (first.y + second.y) * 0.5f, 1e-3f);
}

// Bodies meeting ------------------------------------------------------------------------

TEST(PhysicsProcessorTest, AFallingCrateComesToRestOnAStaticFloor)
{
    PhysicsScene scene;
    Handle<GameObject> floor = AddFloor(scene);
    Handle<GameObject> crate = AddCrate(scene, {30.0f, 400.0f});
    // The crate falls 250 units, about 0.7 seconds at 9.8 physics units per second squared, so 150
    // frames leave well over a second to settle.
    scene.Frames(150);
    // The floor's top at 100 plus half the crate, within the world's contact skin.
    EXPECT_NEAR(crate->GetPosition().y, 150.0f, 3.0f);
    EXPECT_NEAR(crate->GetPosition().x, 30.0f, 0.5f);
    EXPECT_NEAR(Tilt(*crate), 0.0f, 0.5f);
    EXPECT_NEAR(PhysicsScene::Body(crate)->GetVelocity().y, 0.0f, 1.0f);
    // Exact equality is meant: writing a static body's place back to its object must not shift it
    // even by rounding.
    EXPECT_EQ(floor->GetPosition(), (Vector2{0.0f, 50.0f})) << "a static body stays";
}

// A ball of bounciness e comes back to about e squared of its drop. At 0.5 that is 0.25 * 175 = 44
// above the resting centre of 125, so about 169; at 0.9 it is 142 above, so about 267. The floor's
// own bounciness is 0, so these ranges also show that it does not cancel the ball's.
TEST(PhysicsProcessorTest, BouncinessDecidesHowHighABallComesBack)
{
    struct Case {
        float bounciness;
        float lowest;
        float highest;
    };
    // Dropped from 300 with its bottom 175 above the floor.
    for (const Case& bounce : {Case{0.0f, 0.0f, 130.0f}, Case{0.5f, 150.0f, 200.0f}, Case{0.9f, 240.0f, 300.0f}}) {
        SCOPED_TRACE(bounce.bounciness);
        PhysicsScene scene;
        AddFloor(scene);
        Handle<GameObject> ball = scene.AddBody(kDynamic, {0.0f, 300.0f}, kSphere, {50.0f, 50.0f});
        SetNumber(ball->GetComponent<PhysicsShapeComponent>(), PhysicsShapeComponent::kBounciness, bounce.bounciness);
        // The peak is taken only once the ball has been below 130, just above its resting 125.
        // Without this latch the starting height of 300 would count as the peak in every case.
        bool landed = false;
        float peak = 0.0f;
        for (int frame = 0; frame < 150; ++frame) {
            scene.Frame();
            landed = landed || ball->GetPosition().y < 130.0f;
            if (landed) {
                peak = std::max(peak, ball->GetPosition().y);
            }
        }
        // A ball that never landed would leave the peak at 0, which the first case's range
        // accepts.
        ASSERT_TRUE(landed);
        EXPECT_GE(peak, bounce.lowest);
        EXPECT_LE(peak, bounce.highest);
    }
}

// The stopping distance is v * v / (2 * friction * g) in physics units. For 0.2 the mixed friction
// is sqrt(0.2 * 1) = 0.447, giving 9 / (2 * 0.447 * 9.8) = 1.03, or 103 world units; for 1 it is
// about 46. Without friction two seconds at 300 give about 600.
TEST(PhysicsProcessorTest, FrictionDecidesHowFarASlidingCrateGoes)
{
    struct Case {
        float friction;
        float nearest;
        float farthest;
    };
    // Pushed at 300 units a second along the floor for two seconds; the
    // floor's friction is 1, and two frictions meet as their geometric mean.
    for (const Case& slide : {Case{0.0f, 550.0f, 610.0f}, Case{0.2f, 80.0f, 130.0f}, Case{1.0f, 20.0f, 70.0f}}) {
        SCOPED_TRACE(slide.friction);
        PhysicsScene scene;
        SetNumber(AddFloor(scene)->GetComponent<PhysicsShapeComponent>(), PhysicsShapeComponent::kFriction, 1.0f);
        // Just above the resting height of 150, so the crate is on the floor and rubbing almost
        // from the start instead of flying part of the way.
        Handle<GameObject> crate = AddCrate(scene, {0.0f, 151.5f});
        SetNumber(crate->GetComponent<PhysicsShapeComponent>(), PhysicsShapeComponent::kFriction, slide.friction);
        // The locks are x, y and rotation. Friction pulls at the crate's bottom edge and could tip
        // it, so rotation is locked to leave pure sliding.
        PhysicsScene::Body(crate)->SetLocks({false, false, true});
        PhysicsScene::Body(crate)->SetVelocity(300.0f, 0.0f);
        // One frame to make the body, then 120 steps, which are two seconds.
        scene.Frames(121);
        EXPECT_GE(crate->GetPosition().x, slide.nearest);
        EXPECT_LE(crate->GetPosition().x, slide.farthest);
    }
}

// Motion requests ---------------------------------------------------------------------------

TEST(PhysicsProcessorTest, RequestsMadeBeforeTheBodyExistsReachItInItsSecondFrame)
{
    // The request is a plain function pointer, which the lambdas in the table convert to because
    // they capture nothing.
    struct Case {
        const char* name;
        void (*request)(PhysicsComponent&);
        Vector2 velocity;  // world units per second after the second frame
    };
    // An impulse of 200 world units is 2 in physics units, which gives one kilogram a speed of 2,
    // or 200 world units a second. The two impulses sum per axis: 150 + 50 and 40 - 40. A later
    // velocity replaces the earlier one whole, so the x of 50 does not survive.
    const Case cases[] = {
        {"one impulse", [](PhysicsComponent& b) { b.ApplyImpulse(200.0f, 0.0f); }, {200.0f, 0.0f}},
        {"impulses add up",
         [](PhysicsComponent& b) {
             b.ApplyImpulse(150.0f, 40.0f);
             b.ApplyImpulse(50.0f, -40.0f);
         },
         {200.0f, 0.0f}},
        {"the last velocity wins",
         [](PhysicsComponent& b) {
             b.SetVelocity(50.0f, 10.0f);
             b.SetVelocity(0.0f, 300.0f);
         },
         {0.0f, 300.0f}},
        // 60 newtons on a kilogram for a sixtieth of a second.
        {"a force for one step", [](PhysicsComponent& b) { b.ApplyForce(6000.0f, 0.0f); }, {100.0f, 0.0f}},
        {"a zero velocity is no request", [](PhysicsComponent& b) { b.SetVelocity(0.0f, 0.0f); }, {0.0f, 0.0f}},
    };
    for (const Case& request : cases) {
        SCOPED_TRACE(request.name);
        PhysicsScene scene;
        scene.Manager()->SetGravity(0.0f, 0.0f);
        // One kilogram, far from anything.
        Handle<GameObject> crate = scene.AddBody(kDynamic, {0.0f, 0.0f}, kRectangle, {100.0f, 100.0f}, 1.0f);
        Handle<PhysicsComponent> body = PhysicsScene::Body(crate);
        // No frame has run yet, so there is no body to act on, and the component has to hold the
        // request until one is made.
        request.request(*body);
        scene.Frame();
        // GetVelocity reports the body's motion and does not echo a request that is still waiting.
        EXPECT_EQ(body->GetVelocity(), Vector2::ZERO) << "the first frame only makes the body";
        scene.Frame();
        EXPECT_NEAR(body->GetVelocity().x, request.velocity.x, 1e-3f);
        EXPECT_NEAR(body->GetVelocity().y, request.velocity.y, 1e-3f);
    }
}

// Physics angles grow counter-clockwise while object rotations grow clockwise, so the sign flips
// when a body's turn is written to its object.
TEST(PhysicsProcessorTest, ABodyTurningCounterClockwiseGivesTheObjectALowerRotation)
{
    PhysicsScene scene;
    Handle<GameObject> wheel = scene.AddBody(kDynamic, {0.0f, 0.0f}, kSphere, {100.0f, 100.0f});
    Handle<PhysicsComponent> body = PhysicsScene::Body(wheel);
    body->SetGravityModifier(0.0f);
    // The body is made first, so that all 60 frames that follow turn it: 60 steps at one radian a
    // second are exactly one radian.
    scene.Frame();
    // 100 world units a second are one radian a second in the world.
    body->SetAngularVelocity(100.0f);
    scene.Frames(60);
    EXPECT_NEAR(PhysicsBody::GetRotation(body->GetBody()).Angle(), 1.0f, 1e-3f);
    // The object shows 59 of the 60 steps, 0.983 radians or 56.34 degrees, and counted clockwise
    // that is 360 - 56.34 = 303.66.
    EXPECT_NEAR(wheel->GetLocalRotation(), 360.0f - 57.29578f * (1.0f - 1.0f / 60.0f), 0.05f)
        << "drawn one step behind";
}

TEST(PhysicsProcessorTest, LockedAxesHoldAndALockTurnedOffLetsGo)
{
    PhysicsScene scene;
    Handle<GameObject> crate = AddCrate(scene, {0.0f, 500.0f});
    Handle<PhysicsComponent> body = PhysicsScene::Body(crate);
    // y and rotation are locked and x is left free, so each of the two velocities below tests a
    // different axis.
    body->SetLocks({false, true, true});
    body->SetVelocity(120.0f, 0.0f);
    body->SetAngularVelocity(300.0f);
    // One frame makes the body and 60 step it; the object is drawn after 59 of them, at x = 120 *
    // 59 / 60 = 118.
    scene.Frames(61);
    EXPECT_NEAR(crate->GetPosition().y, 500.0f, 1e-3f) << "gravity cannot move a locked y";
    EXPECT_NEAR(crate->GetPosition().x, 120.0f * 59.0f / 60.0f, 0.5f);
    EXPECT_NEAR(Tilt(*crate), 0.0f, 1e-3f);
    body->SetLocks({});
    // Half a second of free fall is about 120 world units, well past the 50 asked for below.
    scene.Frames(30);
    EXPECT_LT(crate->GetPosition().y, 450.0f);
}

TEST(PhysicsProcessorTest, AKinematicBodyStartsEveryStepWhereItsObjectStands)
{
    PhysicsScene scene;
    Handle<GameObject> lift = scene.AddBody(PhysicsComponent::kKinematic, {0.0f, 100.0f}, kRectangle, {300.0f, 20.0f});
    Handle<PhysicsComponent> body = PhysicsScene::Body(lift);
    scene.Frame();
    // Another system moves the lift each frame; its body follows, and a
    // velocity asked of the body moves it only within the step.
    for (int frame = 1; frame <= 30; ++frame) {
        // This also puts x back to 0 every frame, so the sideways motion does not add up: the lift
        // ends at x = 10, not 300. The new place has to be set before Frame, because the step
        // starts from it.
        lift->SetPosition({0.0f, 100.0f + 2.0f * float(frame)});
        body->SetVelocity(600.0f, 0.0f);
        scene.Frame();
        ASSERT_NEAR(PhysicsBody::GetPosition(body->GetBody()).y, lift->GetPosition().y * PhysicsManager::kScale, 1e-5f);
    }
    EXPECT_NEAR(lift->GetPosition().y, 160.0f, 1e-3f);
    // A kinematic object shows the end of the step just run, unlike a dynamic one, which would
    // still stand at x = 0 here.
    EXPECT_NEAR(lift->GetPosition().x, 10.0f, 1e-3f) << "one step at 600 units a second";
}

TEST(PhysicsProcessorTest, ACrateAsleepOnAKinematicLiftFallsWhenTheLiftIsPlacedAway)
{
    PhysicsScene scene;
    AddFloor(scene);
    // The lift's top is at 310, so the crate rests at 360 after a drop of 10.
    Handle<GameObject> lift = AddDeadBody(scene, PhysicsComponent::kKinematic, {0.0f, 300.0f}, {300.0f, 20.0f});
    Handle<GameObject> crate = AddCrate(scene, {0.0f, 370.0f});
    // Long enough for the lift and the crate resting on it to fall asleep.
    scene.Frames(240);
    ASSERT_NEAR(crate->GetPosition().y, 360.0f, 3.0f);
    // Placing a body elsewhere has to wake what was resting on it. A crate left asleep would hang
    // at 360 with nothing under it.
    lift->SetPosition({1500.0f, 300.0f});
    scene.Frames(120);
    EXPECT_NEAR(crate->GetPosition().y, 150.0f, 3.0f) << "the crate fell onto the floor";
}

// Shapes -------------------------------------------------------------------------------------

TEST(PhysicsProcessorTest, ShapesWeighWhatTheirWeightsSay)
{
    // density is the weight divided by the shape's own measure, and mass is what the body then
    // makes of that density over the flat area it simulates. The two agree for rectangles and
    // spheres but not for the other kinds.
    struct Case {
        const char* name;
        int32_t kind;
        Vector2 size;
        float weight;
        float density;  // physics units
        float mass;     // the body's
    };
    // The divisor is (4/3 * radius + 3) * pi * radius squared with radius 0.5, about 2.88, so the
    // density is about 0.347. The flat capsule covers only pi * 0.25 + 2 = 2.785, so a weight of 1
    // becomes a mass of about 0.967.
    const float capsuleDensity = 1.0f / ((0.5f * 4.0f / 3.0f + 3.0f) * kPi * 0.25f);
    // The rounding is added outside the rectangle, while the density comes from the plain 2 by 1
    // area. Four times 1.5 is the perimeter of 6, and times 1/6 it adds 1; the corners add pi /
    // 36, so a weight of 2 gives a mass of about 3.087.
    const float rounding = 2.0f / 12.0f;
    const Case cases[] = {
        {"a rectangle", kRectangle, {200.0f, 100.0f}, 2.0f, 1.0f, 2.0f},
        {"a sphere", kSphere, {100.0f, 100.0f}, 3.0f, 3.0f / (kPi * 0.25f), 3.0f},
        {"a rounded rectangle", PhysicsShapeComponent::kRoundedRectangle, {200.0f, 100.0f}, 2.0f, 1.0f,
         2.0f + 4.0f * rounding * 1.5f + kPi * rounding * rounding},
        // Upright: radius 0.5, centres one unit above and below.
        {"a capsule", PhysicsShapeComponent::kCapsule, {100.0f, 300.0f}, 1.0f, capsuleDensity,
         capsuleDensity * (kPi * 0.25f + 2.0f)},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        PhysicsScene scene;
        Handle<GameObject> object = scene.AddBody(kDynamic, {0.0f, 0.0f}, shape.kind, shape.size, shape.weight);
        scene.Frame();
        EXPECT_NEAR(object->GetComponent<PhysicsShapeComponent>()->GetDensity(), shape.density, 1e-5f);
        EXPECT_NEAR(PhysicsBody::GetMass(PhysicsScene::Body(object)->GetBody()), shape.mass, 1e-4f);
    }
}

TEST(PhysicsProcessorTest, AShapeSizedToItsBoundsTakesThemAtTheObjectsScale)
{
    PhysicsScene scene;
    // The size of 1 by 1 is there to be replaced; had it stayed, the density would be far from the
    // 2 expected below.
    Handle<GameObject> crate = scene.AddBody(kDynamic, {0.0f, 0.0f}, kRectangle, {1.0f, 1.0f}, 4.0f);
    // These bounds are 100 by 50 before scaling. The local scale of 2 makes them 200 by 100, or 2
    // by 1 in physics units, and a weight of 4 over that area is a density of 2.
    crate->SetBounds(KS::Region{{{-50.0f, -25.0f}, {-50.0f, 25.0f}, {50.0f, 25.0f}, {50.0f, -25.0f}}});
    crate->SetLocalScale({2.0f, 2.0f});
    Handle<PhysicsShapeComponent> shape = crate->GetComponent<PhysicsShapeComponent>();
    shape->SetSizeToBoundsFlag(true);
    scene.Frame();
    // The measured size is written back into the shape's settings, so it can be read here after
    // the frame.
    EXPECT_FLOAT_EQ(float(shape->GetSetting(PhysicsShapeComponent::kSizeX).Get(0)), 200.0f);
    EXPECT_FLOAT_EQ(float(shape->GetSetting(PhysicsShapeComponent::kSizeY).Get(0)), 100.0f);
    EXPECT_NEAR(shape->GetDensity(), 2.0f, 1e-5f);
    // Without bounds the sizes stay.
    Handle<GameObject> bare = scene.AddBody(kDynamic, {500.0f, 0.0f}, kRectangle, {30.0f, 40.0f});
    bare->GetComponent<PhysicsShapeComponent>()->SetSizeToBoundsFlag(true);
    scene.Frame();
    EXPECT_FLOAT_EQ(float(bare->GetComponent<PhysicsShapeComponent>()->GetSetting(PhysicsShapeComponent::kSizeX).Get(0)),
                    30.0f);
}

// A static gate whose bar is a child object carrying the shape, over a floor.
struct Gate {
    // The gate object has the body but no shape, and the bar has the shape but no body, so the bar
    // collides as part of its parent's body.
    explicit Gate(const PhysicsScene& scene)
    {
        AddFloor(scene);
        gate = scene.AddObject({0.0f, 300.0f});
        gate->AddComponent<PhysicsComponent>()->SetBodyType(kStatic);
        bar = scene.Make<GameObject>();
        bar->SetParent(gate, -1);
        // Positions are set in world space, so the bar stands at 300 like its parent, not 300
        // above it. Its top is at 310, and a crate on it rests at 360.
        bar->SetPosition({0.0f, 300.0f});
        SetNumber(PhysicsScene::AddShape(bar, kRectangle, {400.0f, 20.0f}), PhysicsShapeComponent::kBounciness, 0.0f);
        crate = AddCrate(scene, {0.0f, 500.0f});
    }
    Handle<GameObject> gate;
    Handle<GameObject> bar;
    Handle<GameObject> crate;
};

TEST(PhysicsProcessorTest, ADisabledShapeLetsBodiesPassThroughAndAnEnabledOneHoldsThemAgain)
{
    PhysicsScene scene;
    Gate gate(scene);
    scene.Frames(120);
    EXPECT_NEAR(gate.crate->GetPosition().y, 360.0f, 3.0f) << "resting on the bar";
    // The flag is on the object that carries the shape, not on the one with the body. The crate
    // resting there has to be let go as well, even if it has fallen asleep.
    gate.bar->SetEnabledFlag(false);
    scene.Frames(120);
    EXPECT_NEAR(gate.crate->GetPosition().y, 150.0f, 3.0f) << "through the bar onto the floor";
    // A crate dropped after the bar is back lands on it.
    gate.bar->SetEnabledFlag(true);
    // The first crate now lies on the floor with its top at 200, below the bar, so it cannot hold
    // up the second one.
    Handle<GameObject> second = AddCrate(scene, {0.0f, 600.0f});
    scene.Frames(120);
    EXPECT_NEAR(second->GetPosition().y, 360.0f, 3.0f);
}

TEST(PhysicsProcessorTest, ADisabledPartOfABodyStopsWeighingOnIt)
{
    PhysicsScene scene;
    Handle<GameObject> body = scene.AddBody(kDynamic, {0.0f, 0.0f}, kRectangle, {100.0f, 100.0f}, 1.0f);
    Handle<GameObject> part = scene.Make<GameObject>();
    // The part has no body of its own, so its weight goes to the parent's: 1 + 3 = 4.
    part->SetParent(body, -1);
    part->SetPosition({100.0f, 0.0f});
    PhysicsScene::AddShape(part, kRectangle, {100.0f, 100.0f}, 3.0f);
    PhysicsScene::Body(body)->SetGravityModifier(0.0f);
    // A reference, taken before the first frame makes the body. A copy taken here would keep the
    // id the component held without one.
    const KS::PhysicsBodyId& id = PhysicsScene::Body(body)->GetBody();
    scene.Frame();
    EXPECT_NEAR(PhysicsBody::GetMass(id), 4.0f, 1e-4f);
    part->SetEnabledFlag(false);
    // The flag is only picked up when a frame runs, and one frame is enough for the body's mass to
    // change.
    scene.Frame();
    EXPECT_NEAR(PhysicsBody::GetMass(id), 1.0f, 1e-4f);
    part->SetEnabledFlag(true);
    scene.Frame();
    EXPECT_NEAR(PhysicsBody::GetMass(id), 4.0f, 1e-4f);
}

// Rays --------------------------------------------------------------------------------------------

TEST(PhysicsProcessorTest, ARayFindsTheObjectOfTheShapeItHitsAndAMissTouchesNothing)
{
    PhysicsScene scene;
    Handle<GameObject> floor = AddFloor(scene);
    scene.Frame();
    const PhysicsManager& manager = *scene.Manager();
    // Starts at a point the ray cannot hit, so the checks below show that the call wrote it. Both
    // ends of the ray and the hit are in world units.
    Vector2 hit{-1.0f, -1.0f};
    const KS::PhysicsShapeId shape = manager.Raycast({300.0f, 800.0f}, {300.0f, -800.0f}, hit);
    EXPECT_NEAR(hit.x, 300.0f, 0.01f);
    EXPECT_NEAR(hit.y, 100.0f, 0.01f) << "the floor's top";
    EXPECT_TRUE(manager.GetGameObjectFromShape(shape).Equal(floor));
    // A stale generation of the same slot names no object.
    KS::PhysicsShapeId stale = shape;
    // Only the generation changes, so a lookup by slot alone would still find the floor. Slots can
    // be used again, and the generation tells an old id from the shape that holds the slot now.
    ++stale.generation;
    EXPECT_FALSE(manager.GetGameObjectFromShape(stale).Valid());

    Vector2 untouched{-1.0f, -1.0f};
    // x = 3000 is far past the floor's end at 1000, so nothing lies on this ray.
    EXPECT_TRUE(KS::IsNullPhysicsId(manager.Raycast({3000.0f, 800.0f}, {3000.0f, -800.0f}, untouched)));
    EXPECT_EQ(untouched, (Vector2{-1.0f, -1.0f}));
    EXPECT_FALSE(manager.GetGameObjectFromShape(KS::PhysicsShapeId{}).Valid());
}

// A body turned a quarter clockwise with a child part to its right: the
// part collides where it is drawn, turned as it is drawn, a capsule too.
TEST(PhysicsProcessorTest, ARotatedBodysChildShapeIsHitWhereItIsDrawn)
{
    const int32_t kCapsule = PhysicsShapeComponent::kCapsule;
    struct Case {
        int32_t kind;
        float worldRotation;  // the part's; the body's is 90
        float rayX;           // a vertical ray from above
        float hitY;
    };
    // The box's half length of 30 points along the diagonal, so its end lies on the line where x
    // and y offsets sum to 30 * sqrt(2) = 42.4264; at 15 right of the centre that is 27.4264 up.
    // For the capsule, 5 from the centre of a cap of radius 10 gives sqrt(100 - 25) = 8.6603.
    const Case cases[] = {
        // A 60 x 20 box turned 135 degrees clockwise about (100, 0): at x = 115
        // the ray meets its upper long side (turned the other way, it would
        // meet it just below the centre line).
        {kRectangle, 135.0f, 115.0f, 27.4264f},
        // A 60 x 20 capsule lying flat again (180 degrees): x = 125 meets the
        // cap round (120, 0).
        {kCapsule, 180.0f, 125.0f, 8.6603f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PhysicsScene scene;
        Handle<GameObject> body = scene.AddObject({0.0f, 0.0f});
        body->AddComponent<PhysicsComponent>()->SetBodyType(kStatic);
        // The parent is turned before the part is placed in world space, so the part still has the
        // position and rotation given to it when the frame runs.
        body->SetLocalRotation(90.0f);
        Handle<GameObject> part = scene.Make<GameObject>();
        part->SetParent(body, -1);
        part->SetPosition({100.0f, 0.0f});
        // This is a world rotation; within the body's frame the shape is turned by the difference,
        // 135 - 90 = 45 for the box and 180 - 90 = 90 for the capsule.
        part->SetRotation(c.worldRotation);
        PhysicsScene::AddShape(part, c.kind, {60.0f, 20.0f});
        scene.Frame();
        Vector2 hit;
        const KS::PhysicsShapeId shape = scene.Manager()->Raycast({c.rayX, 800.0f}, {c.rayX, -800.0f}, hit);
        // A miss leaves hit unwritten, so the test has to stop here before reading it.
        ASSERT_FALSE(KS::IsNullPhysicsId(shape));
        EXPECT_NEAR(hit.x, c.rayX, 0.01f);
        EXPECT_NEAR(hit.y, c.hitY, 0.05f);
    }
}

TEST(PhysicsProcessorTest, BeforeTheFirstSceneThereIsNoWorldToChangeOrToCast)
{
    TestRootBuilder root(KS::AppRoot::kModePlayer);
    Handle<PhysicsManager> manager = root.Add<PhysicsManager>();
    // With no world yet this does nothing and is not kept for later: the world made below still
    // starts with gravity of -9.8.
    manager->SetGravity(0.0f, 0.0f);
    Vector2 hit{7.0f, 7.0f};
    EXPECT_TRUE(KS::IsNullPhysicsId(manager->Raycast({0.0f, 100.0f}, {0.0f, -100.0f}, hit)));
    EXPECT_EQ(hit, (Vector2{7.0f, 7.0f}));
    manager->CreateWorld();
    const KS::PhysicsWorldId world = manager->GetWorld();
    EXPECT_EQ(PhysicsWorld::GetGravity(world), (Vector2{0.0f, -9.8f}));
    manager->CreateWorld();
    EXPECT_TRUE(KS::SamePhysicsId(manager->GetWorld(), world)) << "a second call keeps the world";
    manager->SetGravity(1.0f, 2.0f);
    EXPECT_EQ(PhysicsWorld::GetGravity(world), (Vector2{1.0f, 2.0f})) << "physics units, not scaled";
}

// Lifecycle ----------------------------------------------------------------------------------------

TEST(PhysicsProcessorTest, RemovingComponentsMidRunTakesTheirBodiesAndShapesOutOfTheWorld)
{
    PhysicsScene scene;
    AddFloor(scene);
    Handle<GameObject> crate = AddCrate(scene, {0.0f, 500.0f});
    Handle<GameObject> ball = scene.AddBody(kDynamic, {300.0f, 500.0f}, kSphere, {50.0f, 50.0f}, 2.0f);
    scene.Frames(10);
    const KS::PhysicsWorldId world = scene.Manager()->GetWorld();
    ASSERT_EQ(PhysicsWorld::GetBodyCount(world), 3);

    // The ball's shape goes, and its body weighs nothing from then on.
    const KS::PhysicsBodyId ballBody = PhysicsScene::Body(ball)->GetBody();
    ASSERT_NEAR(PhysicsBody::GetMass(ballBody), 2.0f, 1e-4f);
    // AddBody puts the body component at index 0 and the shape at index 1, so this removes the
    // shape and leaves the body in the world.
    ball->DestroyComponent(1);
    scene.Frame();
    EXPECT_EQ(PhysicsBody::GetMass(ballBody), 0.0f);

    // The crate's body goes; the object stays where it was last drawn.
    const KS::PhysicsBodyId crateBody = PhysicsScene::Body(crate)->GetBody();
    const Vector2 drawn = crate->GetPosition();
    // With the component gone nothing writes to the object any more, which is why its position is
    // compared exactly ten frames later.
    crate->DestroyComponent(0);
    scene.Frames(10);
    EXPECT_FALSE(PhysicsBody::IsValid(crateBody));
    EXPECT_EQ(PhysicsWorld::GetBodyCount(world), 2);
    EXPECT_EQ(crate->GetPosition(), drawn);
}

TEST(PhysicsProcessorTest, ADisabledObjectsBodyStopsInTheWorldAndGoesOnWhenEnabled)
{
    PhysicsScene scene;
    Handle<GameObject> holder = scene.AddObject({0.0f, 0.0f});
    Handle<GameObject> crate = AddCrate(scene, {0.0f, 500.0f});
    crate->SetParent(holder, -1);
    scene.Frames(2);
    holder->SetEnabledFlag(false);  // an ancestor is enough
    // The body reacts to the ancestor's flag when a frame runs. It is switched off rather than
    // destroyed, so its id stays the same and it can go on from where it stopped.
    scene.Frame();
    const KS::PhysicsBodyId id = PhysicsScene::Body(crate)->GetBody();
    EXPECT_FALSE(PhysicsBody::IsEnabled(id));
    // Read after the frame that disabled the body, so a last change in that frame does not count
    // as movement.
    const float stopped = crate->GetPosition().y;
    scene.Frames(20);
    EXPECT_NEAR(crate->GetPosition().y, stopped, 1e-3f);
    holder->SetEnabledFlag(true);
    scene.Frames(20);
    EXPECT_TRUE(PhysicsBody::IsEnabled(id));
    EXPECT_LT(crate->GetPosition().y, stopped - 10.0f);
}

TEST(PhysicsProcessorTest, TheBodysMotionIsWrittenIntoTheObjectsParentSpace)
{
    PhysicsScene scene;
    // A parent turned 30 degrees, its child inheriting the turn: an upright
    // body gives the child a local rotation of 330 degrees, and a static body
    // puts back an object another system moved.
    Handle<GameObject> parent = scene.AddObject({200.0f, 100.0f});
    parent->SetLocalRotation(30.0f);
    Handle<GameObject> post = scene.AddBody(kStatic, {0.0f, 0.0f}, kRectangle, {20.0f, 20.0f});
    post->SetParent(parent, -1);
    // Inheriting is turned on before the rotation is set, so a world rotation of 0 has to be
    // reached with a local one of -30 under the parent's 30.
    post->SetInheritRotation(true);
    post->SetRotation(0.0f);
    post->SetPosition({300.0f, 300.0f});
    scene.Frame();
    EXPECT_NEAR(Tilt(*post), -30.0f, 1e-3f);
    // The world rotation is the plain sum 330 + 30 and is not wrapped, so an upright object reads
    // 360 here and not 0.
    EXPECT_NEAR(post->GetRotation(), 360.0f, 1e-3f);
    post->SetPosition({0.0f, 0.0f});
    scene.Frame();
    EXPECT_NEAR(post->GetPosition().x, 300.0f, 1e-2f);
    EXPECT_NEAR(post->GetPosition().y, 300.0f, 1e-2f);
}

TEST(PhysicsProcessorTest, HostileSettingsGiveDefinedResults)
{
    PhysicsScene scene;
    AddFloor(scene);
    const float nan = std::nanf("");
    // Placed nowhere: no body is made, and none breaks the others.
    Handle<GameObject> lost = scene.AddBody(kDynamic, {nan, 100.0f}, kRectangle, {100.0f, 100.0f});
    // No size, no weight, flung: held to the world's bounds.
    Handle<GameObject> flat = scene.AddBody(kDynamic, {0.0f, 300.0f}, kRectangle, {0.0f, -5.0f}, -2.0f);
    PhysicsScene::Body(flat)->SetVelocity(1e30f, nan);
    PhysicsScene::Body(flat)->ApplyImpulse(1e30f, 1e30f);
    Handle<GameObject> crate = AddCrate(scene, {300.0f, 400.0f});
    scene.Frames(120);
    // No body was made for the NaN position, so the component's id never became valid. The body
    // with no size and a negative weight below is made all the same.
    EXPECT_FALSE(PhysicsBody::IsValid(PhysicsScene::Body(lost)->GetBody()));
    EXPECT_TRUE(PhysicsBody::IsValid(PhysicsScene::Body(flat)->GetBody()));
    EXPECT_TRUE(std::isfinite(flat->GetPosition().x) && std::isfinite(flat->GetPosition().y));
    EXPECT_NEAR(crate->GetPosition().y, 150.0f, 3.0f) << "the world goes on";
}

TEST(PhysicsProcessorTest, AnEditorRootSimulatesNothing)
{
    PhysicsScene scene(KS::AppRoot::kModeEditor);
    Handle<GameObject> crate = scene.AddBody(kDynamic, {0.0f, 500.0f}, kRectangle, {100.0f, 100.0f});
    scene.Frames(30);
    EXPECT_FALSE(scene.Manager().Valid());
    // Either answer means that no physics processor runs: no list for the type, or an empty one.
    EXPECT_TRUE(scene.Scene().GetProcessorsForType(KS::PhysicsProcessor::kTypeIdentifier) == nullptr ||
                scene.Scene().GetProcessorsForType(KS::PhysicsProcessor::kTypeIdentifier)->empty());
    EXPECT_FALSE(PhysicsBody::IsValid(PhysicsScene::Body(crate)->GetBody()));
    EXPECT_EQ(crate->GetPosition(), (Vector2{0.0f, 500.0f}));
}

} // namespace
