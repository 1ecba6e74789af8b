/*
 * Checks which object a scripted ray between two objects reports, and which of its two action
 * branches runs. The fixture puts From at the origin and Target 100 units to its right, so a hit
 * shows up as a plain x coordinate. A test calls Script to build a sequence around one raycast,
 * places obstacles, and calls Play, which runs that sequence and gathers the branch, the hit point
 * and the object left in color channel 5. Script has to come before Play, because Play runs the
 * sequence that Script stored.
 */
#include <gtest/gtest.h>

#include "actions/ActionSequence.h"
#include "actions/RaycastAction.h"
#include "actions/SensingActionScene.h"
#include "components/PhysicsScene.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::RaycastAction;
using KS::Vector2;

class RaycastActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mGame.Game().Add<KS::PhysicsManager>()->CreateWorld();  // the scene came first
        mFrom = mGame.Box("From", {0, 0});
        mTarget = mGame.Box("Target", {100, 0});
    }
    // Builds a new sequence with one raycast and keeps it in mScript for Play. The returned action
    // is the one Play will run, so a test can change its tags or its ends between plays. Branch
    // becomes 1 when the target actions run and 2 when the else actions run.
    Handle<RaycastAction> Script(int32_t mode = RaycastAction::kObjectBounds)
    {
        mScript = mGame.NewSequence();
        Handle<RaycastAction> ray = PlayedActionScene::Append<RaycastAction>(mScript);
        ray->GetFrom()->SetValue(mFrom->GetIdentifier());
        ray->GetTarget()->SetValue(mTarget->GetIdentifier());
        ray->SetMode(mode);
        ray->SetChannel(5);
        ray->GetHitX() = mGame.Variable("HitX");
        ray->GetHitY() = mGame.Variable("HitY");
        mGame.Mark(ray->GetHitTargetActions(), "Branch", "1");
        mGame.Mark(ray->GetHitElseActions(), "Branch", "2");
        return ray;
    }
    // What one play left behind. A branch or coordinate of -1 means the run never wrote it, and an
    // invalid channel means no object was put there.
    struct Outcome {
        double branch;
        Vector2 hit;
        Handle<GameObject> channel;
    };
    Outcome Play()
    {
        // The variables and the channel outlive a play, so they are put back first; otherwise a
        // ray that writes nothing would seem to repeat the hit before it. -1 can stand for "not
        // written" because the branches write 1 or 2 and the ray runs from x = 0 to 100.
        for (const char* name : {"Branch", "HitX", "HitY"}) {
            mGame.Globals().UpdateValue(mGame.Variable(name).GetVariableIdentifier(), -1.0);
        }
        mGame.Current()->SetColorChannel(5, Handle<GameObject>());
        mGame.Play(mScript);
        return {mGame.ValueOf("Branch"), {float(mGame.ValueOf("HitX")), float(mGame.ValueOf("HitY"))},
                mGame.Current()->GetColorChannel(5)};
    }

    SensingActionScene mGame;
    Handle<GameObject> mFrom;
    Handle<GameObject> mTarget;
    Handle<KS::ActionSequence> mScript;
};

TEST_F(RaycastActionTest, BoundsRayReachesTheTargetOrTheNearestObstacle)
{
    Script();
    Outcome clear = Play();
    EXPECT_EQ(clear.branch, 1.0);
    // Target's box reaches 10 to each side of x = 100, so the ray enters it at 90.
    EXPECT_EQ(clear.hit.x, 90.0f) << "where the segment enters the target";
    EXPECT_EQ(clear.hit.y, 0.0f);
    EXPECT_TRUE(clear.channel.Equal(mTarget));

    // Disabled obstacles count; the nearer crossing wins; one whose position
    // lies beyond the target is never hit, even with bounds across the ray.
    Handle<GameObject> far = mGame.Box("Far", {60, 0}, {10, 40});
    Handle<GameObject> near = mGame.Box("Near", {40, 5}, {10, 40});
    near->SetEnabledFlag(false);
    mGame.Box("Beyond", {80, 200}, {10, 500});
    Outcome blocked = Play();
    EXPECT_EQ(blocked.branch, 2.0);
    // Near is centred at x = 40 and is 10 wide, so its left edge is at 35, ahead of Far's at 55.
    EXPECT_EQ(blocked.hit.x, 35.0f);
    EXPECT_TRUE(blocked.channel.Equal(near));
    // Two obstacles at the same distance: the earlier object stays.
    near->SetLocalPosition({60, 5});
    Outcome tie = Play();
    // Both boxes now begin at 60 - 5 = 55, so only the object in the channel tells which of them
    // was kept.
    EXPECT_EQ(tie.hit.x, 55.0f);
    EXPECT_TRUE(tie.channel.Equal(far));
}

TEST_F(RaycastActionTest, NothingHitOrUnresolvedRunsTheTargetBranchWithoutChanges)
{
    // With empty bounds Target cannot be crossed. From still has its box around the start of the
    // ray, so HitX staying at -1 also shows that the ray does not report the object it starts
    // from.
    mTarget->SetBounds(KS::Region{});
    Handle<RaycastAction> ray = Script();
    Outcome none = Play();
    EXPECT_EQ(none.branch, 1.0);
    EXPECT_EQ(none.hit.x, -1.0f);
    EXPECT_FALSE(none.channel.Valid());
    // Target gets a usable box again, so the second play can miss only because identifier 0 leaves
    // the ray without a start.
    mTarget->SetBounds(mFrom->GetBounds());
    ray->GetFrom()->SetValue(0);
    Outcome unresolved = Play();
    EXPECT_EQ(unresolved.branch, 1.0);
    EXPECT_EQ(unresolved.hit.x, -1.0f);
    EXPECT_TRUE(mGame.TakeMessages().empty());
}

TEST_F(RaycastActionTest, TagsChooseWhatTheRayCanHit)
{
    // The left edges lie at 25, 45 and 65, and Target's at 90, so hitX alone tells which object
    // stopped the ray.
    mGame.Box("Wall", {30, 0}, {10, 40}, 0, "wall");
    mGame.Box("Glass", {50, 0}, {10, 40}, 0, "Glass");
    mGame.Box("Plain", {70, 0}, {10, 40});
    struct Case {
        const char* require;
        const char* ignore;
        double branch;
        float hitX;
    };
    // Ignoring " WALL" passes Wall at 25 and stops at Glass at 45, so neither a leading space nor
    // letter case matters when tags are compared.
    const Case cases[] = {
        {"", "", 2.0, 25.0f},
        {"", " WALL", 2.0, 45.0f},
        {"", "wall", 2.0, 45.0f},
        {"glass", "", 2.0, 45.0f},
        {"glass", "glass", 2.0, 45.0f},  // the required tag is looked at first
        {"door", "", 1.0, -1.0f},        // no door on the way, and the untagged target is never hit
    };
    Handle<RaycastAction> ray = Script();
    for (const Case& c : cases) {
        ray->SetRequireTag(c.require);
        ray->SetIgnoreTag(c.ignore);
        const Outcome outcome = Play();
        EXPECT_EQ(outcome.branch, c.branch) << c.require << "/" << c.ignore;
        EXPECT_EQ(outcome.hit.x, c.hitX) << c.require << "/" << c.ignore;
    }
    ray->SetRequireTag("");
    ray->SetIgnoreTag("wall");
    // When just one tag is set, the empty one is spelled out as "everything" or "nothing"; with
    // both empty the tag part is left out. A tag is shown trimmed but in its own letter case.
    EXPECT_STREQ(ray->GetSummary()->CString(), "Raycast from From to Target, hitting tag everything and ignoring wall...");
    ray->SetRequireTag("Glass ");
    ray->SetIgnoreTag("");
    EXPECT_STREQ(ray->GetSummary()->CString(), "Raycast from From to Target, hitting tag Glass and ignoring nothing...");
    ray->SetRequireTag("");
    EXPECT_STREQ(ray->GetSummary()->CString(), "Raycast from From to Target...");
}

TEST_F(RaycastActionTest, PhysicsRayHitsTheNearestShape)
{
    mTarget->AddComponent<KS::PhysicsComponent>();
    PhysicsScene::AddShape(mTarget, KS::PhysicsShapeComponent::kRectangle, {20, 20});
    mTarget->SetBounds(KS::Region{});  // the shapes count, not the bounds
    // The scene runs a frame with the new shape before the ray is cast, and again after the wall
    // is added.
    mGame.Frame();
    Script(RaycastAction::kPhysicsShapes);
    Outcome clear = Play();
    EXPECT_EQ(clear.branch, 1.0);
    // Physics hits are compared within 0.05, while the bounds tests expect exact edges. The 20
    // wide shape at 100 is entered near 90, and the 10 wide wall at 50 near 45.
    EXPECT_NEAR(clear.hit.x, 90.0f, 0.05f);
    EXPECT_TRUE(clear.channel.Equal(mTarget));
    Handle<GameObject> wall = mGame.Add("Wall", {50, 0});
    wall->AddComponent<KS::PhysicsComponent>();
    PhysicsScene::AddShape(wall, KS::PhysicsShapeComponent::kRectangle, {10, 100});
    mGame.Frame();
    Outcome blocked = Play();
    EXPECT_EQ(blocked.branch, 2.0);
    EXPECT_NEAR(blocked.hit.x, 45.0f, 0.05f);
    EXPECT_NEAR(blocked.hit.y, 0.0f, 0.05f);
    EXPECT_TRUE(blocked.channel.Equal(wall));
}

TEST_F(RaycastActionTest, RoundTripsItsSettingsAndBranches)
{
    Handle<RaycastAction> ray = Script(RaycastAction::kPhysicsShapes);
    ray->SetRequireTag(" Eye ");
    ray->SetIgnoreTag("Fog");
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    // The entry is written without a parent (-1), and the returned index is where the copy starts
    // reading.
    const int32_t entry = ray->Serialize(archive, -1, false);
    Handle<RaycastAction> copy = mGame.Make<RaycastAction>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetFrom()->GetValue(), mFrom->GetIdentifier());
    EXPECT_EQ(copy->GetTarget()->GetValue(), mTarget->GetIdentifier());
    EXPECT_EQ(copy->GetMode(), RaycastAction::kPhysicsShapes);
    EXPECT_EQ(copy->GetChannel(), 5);
    // The required tag comes back trimmed with its letter case kept, while the comparable form of
    // the ignored tag is in lower case.
    EXPECT_STREQ(copy->GetRequireTag().CString(), "Eye");
    EXPECT_STREQ(copy->GetIgnoreTag().comparable->CString(), "fog");
    EXPECT_EQ(copy->GetHitX().GetVariableIdentifier(), ray->GetHitX().GetVariableIdentifier());
    EXPECT_EQ(copy->GetHitElseActions()->GetActionCount(), 1);
}

} // namespace
