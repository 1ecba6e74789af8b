#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/PhysicsComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsScene.h"
#include "components/PhysicsShapeComponent.h"
#include "data/GameObjectReference.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsWorld.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::PhysicsComponent;
using KS::PhysicsConstraintComponent;
using KS::PhysicsShapeComponent;
using KS::PhysicsWorld;
using KS::Vector2;

using Constraint = PhysicsConstraintComponent;

float Distance(const GameObject& a, const GameObject& b)
{
    const Vector2 d = a.GetPosition() - b.GetPosition();
    return std::sqrt(d.LengthSquared());
}

// A static peg at (0, 600) with the constraint on it, body A "(this object)".
struct Peg {
    explicit Peg(const PhysicsScene& scene)
    {
        peg = scene.AddBody(PhysicsComponent::kStatic, {0.0f, 600.0f}, PhysicsShapeComponent::kSphere, {10.0f, 10.0f});
        constraint = peg->AddComponent<Constraint>();
        constraint->GetBodyA()->SetValue(KS::GameObjectReference::kThisObject);
    }
    void Join(const Handle<GameObject>& other) const { constraint->GetBodyB()->SetValue(other->GetIdentifier()); }
    // A ball of that diameter, joined as body B.
    Handle<GameObject> JoinBall(const PhysicsScene& scene, const Vector2& position, float diameter) const
    {
        Handle<GameObject> ball = scene.AddBody(PhysicsComponent::kDynamic, position, PhysicsShapeComponent::kSphere,
                                                {diameter, diameter});
        Join(ball);
        return ball;
    }
    void Set(Constraint::Setting setting, float value) const
    {
        constraint->SetSetting(setting, KS::ValueReference(double(value)));
    }

    Handle<GameObject> peg;
    Handle<Constraint> constraint;
};

TEST(PhysicsConstraintProcessorTest, ARodKeepsAnObjectAtItsDistanceAsItSwings)
{
    PhysicsScene scene;
    Peg peg(scene);
    Handle<GameObject> ball = peg.JoinBall(scene, {300.0f, 600.0f}, 40.0f);
    scene.Frame();
    ASSERT_TRUE(peg.constraint->JointValid()) << "both bodies exist by the constraint's turn";
    for (int i = 0; i < 8; ++i) {
        scene.Frames(10);
        EXPECT_NEAR(Distance(*ball, *peg.peg), 300.0f, 2.0f);
    }
    EXPECT_LT(ball->GetPosition().y, 500.0f) << "it swings down";
}

TEST(PhysicsConstraintProcessorTest, AHingeHoldsItsAngleLimitGivenInEitherOrder)
{
    struct Case {
        float min;
        float max;
    };
    for (const Case& limit : {Case{-20.0f, 30.0f}, Case{30.0f, -20.0f}}) {
        SCOPED_TRACE(limit.min);
        PhysicsScene scene;
        Peg peg(scene);
        peg.constraint->SetJointType(Constraint::kHinge);
        peg.Set(Constraint::kMinAngle, limit.min);
        peg.Set(Constraint::kMaxAngle, limit.max);
        // A bar to the right of the peg, hinged at the peg: gravity swings it
        // down, clockwise, to 20 degrees.
        Handle<GameObject> bar = scene.AddBody(PhysicsComponent::kDynamic, {100.0f, 600.0f},
                                               PhysicsShapeComponent::kRectangle, {200.0f, 20.0f});
        peg.Join(bar);
        float most = 0.0f;
        for (int frame = 0; frame < 120; ++frame) {
            scene.Frame();
            most = std::max(most, std::remainder(bar->GetLocalRotation(), 360.0f));
        }
        EXPECT_NEAR(most, 20.0f, 1.5f);
        EXPECT_NEAR(std::remainder(bar->GetLocalRotation(), 360.0f), 20.0f, 1.5f);
    }
}

TEST(PhysicsConstraintProcessorTest, AMissingBodyIsWaitedForAndABodyJoinedToItselfNever)
{
    PhysicsScene scene;
    Peg peg(scene);
    scene.Frames(3);
    EXPECT_FALSE(peg.constraint->JointValid());
    // Both ends on the peg: nothing is made, nothing breaks.
    peg.constraint->GetBodyB()->SetValue(KS::GameObjectReference::kThisObject);
    scene.Frames(3);
    EXPECT_FALSE(peg.constraint->JointValid());
    peg.JoinBall(scene, {0.0f, 400.0f}, 40.0f);
    scene.Frames(2);
    EXPECT_TRUE(peg.constraint->JointValid());
    EXPECT_EQ(PhysicsWorld::GetJointCount(scene.Manager()->GetWorld()), 1);
}

TEST(PhysicsConstraintProcessorTest, APinTurnsWithItsObject)
{
    // The peg turned a quarter clockwise: its pin (10, 0) lies 10 below it,
    // and a rod of 100 from there holds a ball hanging still straight below.
    PhysicsScene scene;
    Peg peg(scene);
    peg.peg->SetLocalRotation(90.0f);
    peg.Set(Constraint::kPinAX, 10.0f);
    Handle<GameObject> ball = peg.JoinBall(scene, {0.0f, 490.0f}, 20.0f);
    scene.Frames(60);
    EXPECT_NEAR(ball->GetPosition().x, 0.0f, 0.05f);
    EXPECT_NEAR(ball->GetPosition().y, 490.0f, 1.0f);
}

// A bar turned a quarter, hinged at the peg 150 to its left (clear of the
// peg's own shape), floats where it was put: the hinge's anchor on the bar is
// that point in the bar's frame.
TEST(PhysicsConstraintProcessorTest, AHingeHoldsARotatedBodyBStill)
{
    PhysicsScene scene;
    scene.Manager()->CreateWorld();
    scene.Manager()->SetGravity(0.0f, 0.0f);
    Peg peg(scene);
    peg.constraint->SetJointType(Constraint::kHinge);
    Handle<GameObject> bar = scene.AddBody(PhysicsComponent::kDynamic, {150.0f, 600.0f},
                                           PhysicsShapeComponent::kRectangle, {20.0f, 200.0f});
    bar->SetLocalRotation(90.0f);
    peg.Join(bar);
    scene.Frames(60);
    ASSERT_TRUE(peg.constraint->JointValid());
    EXPECT_NEAR(bar->GetPosition().x, 150.0f, 0.05f);
    EXPECT_NEAR(bar->GetPosition().y, 600.0f, 0.05f);
    EXPECT_NEAR(std::remainder(bar->GetRotation(), 360.0f), 90.0f, 0.05f);
}

// A soft spring keeps the frequency it was given when its body gets lighter
// after the joint was made: a 1 Hz spring crosses its rest length every half second.
TEST(PhysicsConstraintProcessorTest, ASpringKeepsItsFrequencyWhenAMassChanges)
{
    PhysicsScene scene;
    scene.Manager()->CreateWorld();
    scene.Manager()->SetGravity(0.0f, 0.0f);
    Peg peg(scene);
    peg.constraint->SetSoftSpring(true);
    peg.Set(Constraint::kSpringFrequency, 1.0f);
    peg.Set(Constraint::kDamping, 0.0f);
    Handle<GameObject> ball = peg.JoinBall(scene, {200.0f, 600.0f}, 20.0f);
    Handle<GameObject> weight = scene.Make<GameObject>();
    weight->SetParent(ball, -1);
    weight->SetPosition({200.0f, 600.0f});
    PhysicsScene::AddShape(weight, PhysicsShapeComponent::kSphere, {20.0f, 20.0f}, 3.0f);
    scene.Frames(2);
    ASSERT_TRUE(peg.constraint->JointValid());
    weight->SetEnabledFlag(false);  // a quarter of the mass the spring was made for
    PhysicsScene::Body(ball)->SetVelocity(100.0f, 0.0f);
    std::vector<int> crossings;
    float last = ball->GetPosition().x - 200.0f;
    for (int frame = 1; frame <= 200 && crossings.size() < 4; ++frame) {
        scene.Frame();
        const float now = ball->GetPosition().x - 200.0f;
        if ((last > 0.0f) != (now > 0.0f)) {
            crossings.push_back(frame);
        }
        last = now;
    }
    ASSERT_GE(crossings.size(), 3u);
    for (size_t i = 1; i < crossings.size(); ++i) {
        EXPECT_NEAR(crossings[i] - crossings[i - 1], 30, 3) << i;
    }
}

TEST(PhysicsConstraintProcessorTest, AJointGoesWithItsComponentOrWithABody)
{
    PhysicsScene scene;
    Peg peg(scene);
    Handle<GameObject> ball = peg.JoinBall(scene, {300.0f, 600.0f}, 40.0f);
    scene.Frames(2);
    const KS::PhysicsWorldId world = scene.Manager()->GetWorld();
    ASSERT_EQ(PhysicsWorld::GetJointCount(world), 1);
    const KS::PhysicsJointId joint = peg.constraint->GetJoint();
    // The ball's body goes: the joint with it, and none is made again without a body.
    ball->DestroyComponent(0);
    scene.Frames(2);
    EXPECT_FALSE(KS::PhysicsJoint::IsValid(joint));
    EXPECT_EQ(PhysicsWorld::GetJointCount(world), 0);
    // A new body on the ball: a new joint; then the constraint goes, and its joint.
    ball->AddComponent<PhysicsComponent>()->SetBodyType(PhysicsComponent::kDynamic);
    scene.Frames(2);
    ASSERT_EQ(PhysicsWorld::GetJointCount(world), 1);
    peg.peg->DestroyComponent(peg.peg->GetComponentCount() - 1);
    peg.constraint.Clear();
    scene.Frame();
    EXPECT_EQ(PhysicsWorld::GetJointCount(world), 0);
}

} // namespace
