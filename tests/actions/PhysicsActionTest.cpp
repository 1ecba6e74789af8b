/*
 * Runs physics actions through scripts and compares what the bodies do over some frames with
 * direct calls on the body or with expected numbers. A test adds boxes, lets Script build a
 * one-action sequence, fills in the action's numbers and axis switches, and calls Play, which
 * starts the sequence and simulates one frame. Effects are then read from positions, velocities,
 * world gravity or script variables. An axis that is switched off means something different for
 * each command, and several tests pin that down. Summary texts and reading from an archive are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "actions/PhysicsAction.h"
#include "actions/SensingActionScene.h"
#include "actions/SetObjectTransformAction.h"
#include "components/PhysicsScene.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"
#include "physics/PhysicsWorld.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::PhysicsAction;
using KS::PhysicsComponent;
using KS::ValueReference;
using KS::Vector2;

// Holds the scene and the sequence that Play will start. The physics world is made in SetUp, so it
// exists before a test adds its first box.
class PhysicsActionTest : public ::testing::Test {
protected:
    // The scene came before the physics world.
    void SetUp() override { mGame.Game().Add<KS::PhysicsManager>()->CreateWorld(); }
    // A dynamic box with its own shape, floating (no gravity on it) unless told otherwise.
    Handle<GameObject> AddBox(const char* name, const Vector2& position, bool floating = true)
    {
        // The body starts out dynamic with a 20 by 20 rectangle. A floating box gets a gravity
        // modifier of 0, so its velocity changes only through what the test does to it.
        Handle<GameObject> box = mGame.Add(name, position);
        Handle<PhysicsComponent> body = box->AddComponent<PhysicsComponent>();
        body->SetBodyType(PhysicsComponent::kDynamic);
        PhysicsScene::AddShape(box, KS::PhysicsShapeComponent::kRectangle, {20, 20});
        if (floating) {
            body->SetGravityModifier(0.0f);
        }
        return box;
    }
    // Replaces the sequence held in mScript, so Play runs the action from the latest call. An
    // invalid handle leaves the action's target unset, which is how the tests get an action
    // without a target.
    Handle<PhysicsAction> Script(int32_t command, const Handle<GameObject>& target)
    {
        mScript = mGame.NewSequence();
        Handle<PhysicsAction> action = PlayedActionScene::Append<PhysicsAction>(mScript);
        action->SetCommand(command);
        if (target.Valid()) {
            action->GetTarget()->SetValue(target->GetIdentifier());
        }
        return action;
    }
    // Between frames, as a click starts it, then one frame.
    void Play()
    {
        mGame.Start(mScript);
        mGame.Frame();
    }
    // A variable that no action has written reads -1 in these tests, which is how they notice that
    // nothing was stored.
    ValueReference Variable(const char* name) { return mGame.Variable(name); }
    double Read(const ValueReference& number) const { return number.Get(mGame.Pool()); }

    SensingActionScene mGame;
    Handle<KS::ActionSequence> mScript;
};

// Each command, run through the action on one box, moves it exactly as the
// same call made by hand moves a twin box far away from it.
TEST_F(PhysicsActionTest, EachBodyCommandActsAsTheSameCallOnTheBody)
{
    // X, y and amount go into the scripted action together with the axis switches, and byHand
    // makes the matching call on the twin. The first row has x 30 and y 40 with y switched off, so
    // the matching call is an impulse of (30, 0).
    struct Case {
        int32_t command;
        double x, y, amount;
        bool useX, useY;
        void (*byHand)(PhysicsComponent&);
    };
    const Case cases[] = {
        {PhysicsAction::kApplyImpulse, 30, 40, 0, true, false, [](PhysicsComponent& b) { b.ApplyImpulse(30, 0); }},
        {PhysicsAction::kApplyImpulse, 30, 40, 0, true, true, [](PhysicsComponent& b) { b.ApplyImpulse(30, 40); }},
        {PhysicsAction::kApplyForce, 0, 900, 0, false, true, [](PhysicsComponent& b) { b.ApplyForce(0, 900); }},
        {PhysicsAction::kApplyAngularImpulse, 0, 0, 2, true, true, [](PhysicsComponent& b) { b.ApplyAngularImpulse(2); }},
        {PhysicsAction::kApplyTorque, 0, 0, 50, true, true, [](PhysicsComponent& b) { b.ApplyTorque(50); }},
        {PhysicsAction::kSetAngularVelocity, 0, 0, 90, true, true, [](PhysicsComponent& b) { b.SetAngularVelocity(90); }},
        // A switched-off axis keeps the velocity the body has.
        {PhysicsAction::kSetVelocity, 7, 5, 0, false, true, [](PhysicsComponent& b) { b.SetVelocity(3, 5); }},
        {PhysicsAction::kSetGravityModifier, 0, 0, 1, true, true, [](PhysicsComponent& b) { b.SetGravityModifier(1); }},
    };
    float offset = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Boxes from earlier rows stay in the scene, so each row moves 2000 further along x. The
        // first pair stands at (2000, 0) and (2000, 1000), much too far apart for boxes of size 20
        // to touch.
        offset += 2000.0f;
        Handle<GameObject> scripted = AddBox("Scripted", {offset, 0});
        Handle<GameObject> twin = AddBox("Twin", {offset, 1000});
        mGame.Frame();
        // Both already move at (3, -2).
        scripted->GetComponent<PhysicsComponent>()->SetVelocity(3, -2);
        // The starting velocity gives a switched-off axis something to keep: in the kSetVelocity
        // row x stays 3 and the 7 is ignored, while y goes from -2 to 5.
        twin->GetComponent<PhysicsComponent>()->SetVelocity(3, -2);
        Handle<PhysicsAction> action = Script(c.command, scripted);
        action->GetX() = ValueReference(c.x);
        action->GetY() = ValueReference(c.y);
        action->GetAmount() = ValueReference(c.amount);
        action->SetUseX(c.useX);
        action->SetUseY(c.useY);
        // Done before Play, so that the twin's call and the scripted one both come ahead of the
        // same simulated frame. Made after it, the twin would lag one frame behind and the
        // distances would differ.
        c.byHand(*twin->GetComponent<PhysicsComponent>());
        Play();
        mGame.Frames(2);
        // The two boxes start at different places, so their distances from the start are compared,
        // not their positions.
        const Vector2 moved = scripted->GetPosition() - Vector2{offset, 0};
        const Vector2 twinMoved = twin->GetPosition() - Vector2{offset, 1000};
        EXPECT_NEAR(moved.x, twinMoved.x, 1e-3f);
        EXPECT_NEAR(moved.y, twinMoved.y, 1e-3f);
        EXPECT_NEAR(scripted->GetRotation(), twin->GetRotation(), 1e-3f);
        // Two boxes that both stood still would agree as well, so the scripted one must really
        // have moved or turned.
        EXPECT_GT(std::fabs(moved.x) + std::fabs(moved.y) + std::fabs(scripted->GetRotation()), 0.1f);
    }
}

// An object with a body placed by Position, Rotation, Scale stays where it
// was put: its body jumps there with it, static or dynamic.
TEST_F(PhysicsActionTest, APlacedObjectTakesItsBodyAlong)
{
    for (const int32_t type : {PhysicsComponent::kStatic, PhysicsComponent::kDynamic}) {
        SCOPED_TRACE(type);
        // Both cases share one scene. Two different type values put the final places at least 100
        // apart, more than the 20 by 20 boxes can span at any angle.
        const float x = 300.0f + 100.0f * float(type);  // apart from the box of the case before
        Handle<GameObject> box = AddBox("Box", {x - 300.0f, 0});
        // The box's own gravity setting reaches its body only in its second frame.
        KS::RootServices(mGame.Pool()).Get<KS::PhysicsManager>()->SetGravity(0.0f, 0.0f);
        // AddBox made the body dynamic; this sets the type under test before the first frame runs.
        box->GetComponent<PhysicsComponent>()->SetBodyType(type);
        mGame.Frames(2);
        mScript = mGame.NewSequence();
        Handle<KS::SetObjectTransformAction> place = PlayedActionScene::Append<KS::SetObjectTransformAction>(mScript);
        place->GetTarget()->SetValue(box->GetIdentifier());
        // Position and rotation are switched on and scale is left out, so only the three numbers
        // below matter.
        place->SetParts(true, true, false);
        place->Number('POSX') = ValueReference(double(x));
        place->Number('POSY') = ValueReference(-40.0);
        place->Number('ROTA') = ValueReference(30.0);
        Play();
        // Gives the body time to act on the object: had it stayed at the old place, these extra
        // frames would show the box drawn back to it or drifting.
        mGame.Frames(3);
        EXPECT_NEAR(box->GetPosition().x, x, 0.01f);
        EXPECT_NEAR(box->GetPosition().y, -40.0f, 0.01f);
        // Brings the angle into the range from -180 to 180 first, so that a turn reported as 390
        // or -330 also counts as 30.
        EXPECT_NEAR(std::remainder(box->GetRotation(), 360.0f), 30.0f, 0.01f);
    }
}

// Reads the velocity itself, where the table test above compares distances. The 50 given for x
// must be ignored because x is off, so the box goes from (3, -2) to (3, 5); it floats, so gravity
// does not disturb y.
TEST_F(PhysicsActionTest, SetVelocityKeepsASwitchedOffAxis)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    mGame.Frame();
    box->GetComponent<PhysicsComponent>()->SetVelocity(3, -2);
    Handle<PhysicsAction> action = Script(PhysicsAction::kSetVelocity, box);
    action->SetUseX(false);
    action->GetX() = ValueReference(50.0);
    action->GetY() = ValueReference(5.0);
    Play();
    const Vector2 velocity = box->GetComponent<PhysicsComponent>()->GetVelocity();
    EXPECT_NEAR(velocity.x, 3.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, 5.0f, 1e-3f);
}

// For world gravity a switched-off axis becomes 0, unlike kSetVelocity, where it keeps its old
// value: the 8 given for x is dropped and the result is (0, -20). The action has no target, yet it
// still takes effect. The box is added without floating so that it can fall.
TEST_F(PhysicsActionTest, WorldGravityIgnoresTheTargetAndSwitchedOffAxesGiveZero)
{
    Handle<GameObject> box = AddBox("Box", {0, 0}, false);
    Handle<PhysicsAction> action = Script(PhysicsAction::kSetWorldGravity, Handle<GameObject>());
    action->SetUseX(false);
    action->GetX() = ValueReference(8.0);
    action->GetY() = ValueReference(-20.0);
    Play();
    const Handle<KS::PhysicsManager> physics = KS::RootServices(mGame.Pool()).Get<KS::PhysicsManager>();
    const Vector2 gravity = KS::PhysicsWorld::GetGravity(physics->GetWorld());
    EXPECT_EQ(gravity.x, 0.0f);
    EXPECT_EQ(gravity.y, -20.0f);
    EXPECT_STREQ(action->GetSummary()->CString(), "Set World Gravity to (0, -20)");
    mGame.Frames(3);
    EXPECT_LT(box->GetPosition().y, -1.0f);
    // A gravity modifier of 0 stops the fall from speeding up.
    Script(PhysicsAction::kSetGravityModifier, box)->GetAmount() = ValueReference(0.0);
    Play();
    // Read after the frame that applied the modifier, so the speed gained before it is already
    // included. The box should keep this speed, neither stopping nor falling faster: the modifier
    // takes away the pull, not the motion.
    const float falling = box->GetComponent<PhysicsComponent>()->GetVelocity().y;
    mGame.Frames(2);
    EXPECT_LT(falling, -1.0f);
    EXPECT_NEAR(box->GetComponent<PhysicsComponent>()->GetVelocity().y, falling, 1e-3f);
}

// A switched-off axis here means its variable is not written, so SpeedY keeps -1 while SpeedX
// receives 12. The summary names both variables whatever the switches say, and shows question
// marks for a plain number, which has no name to store under.
TEST_F(PhysicsActionTest, StoresTheVelocityInTheSwitchedOnVariables)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    mGame.Frame();
    box->GetComponent<PhysicsComponent>()->SetVelocity(12, -6);
    const ValueReference speedX = Variable("SpeedX");
    const ValueReference speedY = Variable("SpeedY");
    Handle<PhysicsAction> action = Script(PhysicsAction::kStoreVelocity, box);
    action->GetX() = speedX;
    action->GetY() = speedY;
    action->SetUseY(false);
    Play();
    EXPECT_NEAR(Read(speedX), 12.0, 1e-3);
    EXPECT_EQ(Read(speedY), -1.0);
    EXPECT_STREQ(action->GetSummary()->CString(), "Store Box velocity in SpeedX, SpeedY");
    action->GetY() = ValueReference(0.0);
    EXPECT_STREQ(action->GetSummary()->CString(), "Store Box velocity in SpeedX, ????");
}

// Covers an object that has no physics component and an action whose target is unset. SpeedX would
// change if either run stored a velocity, even one of 0, because it starts at -1.
TEST_F(PhysicsActionTest, WithoutATargetOrBodyNothingHappens)
{
    Handle<GameObject> plain = mGame.Add("Plain", {0, 0});
    const ValueReference speedX = Variable("SpeedX");
    for (const Handle<GameObject>& target : {plain, Handle<GameObject>()}) {
        Handle<PhysicsAction> action = Script(PhysicsAction::kStoreVelocity, target);
        action->GetX() = speedX;
        Play();
        EXPECT_EQ(Read(speedX), -1.0);
    }
}

TEST_F(PhysicsActionTest, SummariesFollowTheCommandAndKeepTheTextForAnUnknownOne)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    Handle<PhysicsAction> action = Script(PhysicsAction::kApplyImpulse, box);
    action->GetX() = ValueReference(1.5);
    action->GetY() = ValueReference(4.0);
    // The y value stays 4 in the action, but the summary shows 0 for an axis that is off.
    action->SetUseY(false);
    EXPECT_STREQ(action->GetSummary()->CString(), "Apply Impuse to Box (1.5, 0)");
    action->SetCommand(PhysicsAction::kSetGravityModifier);
    action->GetAmount() = ValueReference(0.25);
    EXPECT_STREQ(action->GetSummary()->CString(), "Set gravity multiplier on Box to 0.25");
    // No command has the number 42, so the action keeps the text it built for the command before.
    action->SetCommand(42);
    EXPECT_STREQ(action->GetSummary()->CString(), "Set gravity multiplier on Box to 0.25");
}

TEST_F(PhysicsActionTest, RoundTripsAndOlderEntriesHaveBothAxesOn)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    Handle<PhysicsAction> action = Script(PhysicsAction::kApplyTorque, box);
    action->GetAmount() = ValueReference(6.5);
    // Turned off because on is what an entry without switches gives; a copy that lost this setting
    // would otherwise look right.
    action->SetUseX(false);
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = action->Serialize(archive, -1, false);
    Handle<PhysicsAction> copy = mGame.Make<PhysicsAction>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetCommand(), PhysicsAction::kApplyTorque);
    EXPECT_EQ(copy->GetTarget()->GetValue(), box->GetIdentifier());
    EXPECT_EQ(Read(copy->GetAmount()), 6.5);
    EXPECT_FALSE(copy->GetUseX());
    EXPECT_TRUE(copy->GetUseY());

    // An entry from before the axis switches.
    const uint8_t zero = 0;
    // The entry has a single zero byte and no children. It is read into the copy used above, which
    // still holds a torque command, a target, 6.5 and x switched off, so the checks also show that
    // loading resets what an entry does not mention and leaves no old values behind.
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    const int32_t bare = old->Add('ATPH', -1, &zero, 1, true);
    copy->Deserialize(old, bare);
    EXPECT_TRUE(copy->GetUseX());
    EXPECT_TRUE(copy->GetUseY());
    EXPECT_EQ(copy->GetCommand(), PhysicsAction::kApplyImpulse);
    EXPECT_EQ(copy->GetTarget()->GetValue(), 0u);
    EXPECT_EQ(Read(copy->GetAmount()), 0.0);
}

} // namespace
