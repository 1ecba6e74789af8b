#include "actions/FollowPathAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/VisualActionTestSupport.h"
#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"

namespace {

using KS::FollowPathAction;
using KS::GameObject;
using KS::Handle;
using KS::ValueReference;
using KS::Vector2;
using Follower = KS::FollowPathComponent;

// A played game with a straight path from (0, 0) to (100, 0) on the object
// "Rail" and a walker "Cart" standing away from it.
class FollowPathActionTest : public VisualActionTest {
protected:
    FollowPathActionTest()
    {
        mRail = mScene.AddBoxWith<KS::PathComponent>({0, 0}, 1);
        mRail->GetName()->Set("Rail");
        mRail->GetComponent<KS::PathComponent>()->SetPoints(mRail, {{0, 0}, {100, 0}});
        mCart = mScene.AddBox({-300, 200}, 5);
        mCart->GetName()->Set("Cart");
    }

    // A sequence: follow the rail as given, then note "after".
    Handle<FollowPathAction> AddFollow(Handle<KS::ActionSequence>& sequence, int32_t loop, bool wait,
                                       const ValueReference& speed = ValueReference(1.0),
                                       int32_t units = Follower::kPathsPerSecond)
    {
        sequence = NewSequence();
        Handle<FollowPathAction> follow = Append<FollowPathAction>(sequence);
        follow->GetTarget()->SetValue(mCart->GetIdentifier());
        follow->GetPath()->SetValue(mRail->GetIdentifier());
        follow->SetLoopType(loop);
        follow->SetSpeed(speed);
        follow->SetSpeedUnits(units);
        follow->SetWait(wait);
        mScene.Script(sequence, "after");
        return follow;
    }

    int Followers() const
    {
        std::vector<Handle<Follower>> followers;
        mCart->GetComponents(followers);
        return int(followers.size());
    }
    float X() const { return mCart->GetPosition().x; }
    // Where the rail's spline puts parameter t.
    float OnRail(float t) const { return mRail->GetComponent<KS::PathComponent>()->GetPositionOnPath(t).x; }

    Handle<GameObject> mRail;
    Handle<GameObject> mCart;
};

} // namespace

// One pass at a path a second: the cart goes along the rail in four frames,
// the follower goes on the first update after the end, and a waiting
// sequence goes on only then.
TEST_F(FollowPathActionTest, OnceWalksThePathAndTakesTheFollowerAway)
{
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waits" : "does not wait");
        mCart->SetLocalPosition({-300, 200});
        Handle<KS::ActionSequence> sequence;
        Handle<FollowPathAction> follow = AddFollow(sequence, Follower::kOnce, wait);
        Start(sequence);
        EXPECT_EQ(Followers(), 1);
        EXPECT_EQ(mScene.TakeLog().size(), wait ? 0u : 1u);
        for (int frame = 1; frame <= 4; ++frame) {
            SCOPED_TRACE(frame);
            mScene.Frame();
            EXPECT_NEAR(X(), OnRail(0.25f * float(frame)), 1e-3f);
            EXPECT_NEAR(mCart->GetPosition().y, 0.0f, 1e-3f);
            EXPECT_EQ(Followers(), 1);
            EXPECT_TRUE(mScene.TakeLog().empty());
        }
        mScene.Frames(2);
        EXPECT_EQ(Followers(), 0);
        EXPECT_FALSE(follow->GetFollower().Valid());
        EXPECT_NEAR(X(), 100.0f, 1e-3f) << "the cart stays at the end";
        EXPECT_EQ(mScene.TakeLog().size(), wait ? 1u : 0u);
        EXPECT_TRUE(sequence->IsIdle());
    }
}

// Loop and ping-pong never end by themselves: a waiting sequence stays on
// the action until the cart leaves the scene, and the follower then stays.
TEST_F(FollowPathActionTest, LoopAndPingPongGoOnUntilTheTargetIsGone)
{
    struct Case {
        const char* name;
        int32_t loop;
        float t[8];  // the rail's parameter after each of eight frames
    };
    const Case cases[] = {
        {"loop", Follower::kLoop, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 0}},
        {"ping pong", Follower::kPingPong, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mCart = mScene.AddBox({-300, 200}, 5);
        Handle<KS::ActionSequence> sequence;
        Handle<FollowPathAction> follow = AddFollow(sequence, c.loop, true);
        Start(sequence);
        for (int frame = 0; frame < 8; ++frame) {
            SCOPED_TRACE(frame + 1);
            mScene.Frame();
            EXPECT_NEAR(X(), OnRail(c.t[frame]), 1e-3f);
        }
        EXPECT_TRUE(mScene.TakeLog().empty()) << "the sequence waits on the action";
        EXPECT_EQ(Followers(), 1);

        mScene.Scene().RemoveObject(mCart);
        mScene.Frame();
        EXPECT_EQ(mScene.TakeLog().size(), 1u);
        EXPECT_FALSE(follow->GetFollower().Valid());
        EXPECT_EQ(Followers(), 1) << "let go of, not removed";
    }
}

// A bound speed is read by the follower on every frame; a follower the cart
// had before is left as it was.
TEST_F(FollowPathActionTest, ABoundSpeedSetsThePaceAndAnOwnFollowerStays)
{
    Handle<Follower> own = mCart->AddComponent<Follower>();
    own->SetLoopType(Follower::kLoop);
    KS::VariableDatabase& variables = *mScene.Scene().GetSceneVariables();
    const uint64_t pace = variables.Create("Pace", 40.0);
    ValueReference speed;
    speed.LinkToVariable(pace, Handle<KS::GameObjectReference>());
    Handle<KS::ActionSequence> sequence;
    AddFollow(sequence, Follower::kOnce, true, speed, Follower::kWorldUnitsPerSecond);
    Start(sequence);
    EXPECT_EQ(Followers(), 2);
    mScene.Frame();
    EXPECT_NEAR(X(), 10.0f, 0.05f);
    variables.UpdateValue(pace, 200.0);
    mScene.Frame();
    EXPECT_NEAR(X(), 60.0f, 0.05f) << "the pace follows the variable";
    mScene.Frames(3);
    EXPECT_EQ(mScene.TakeLog().size(), 1u);
    ASSERT_EQ(Followers(), 1);
    EXPECT_TRUE(mCart->GetComponent<Follower>().Equal(own));
    EXPECT_FALSE(own->Playing());
    EXPECT_EQ(own->GetLoopType(), Follower::kLoop);
}

TEST_F(FollowPathActionTest, ATargetThatIsNotFoundAddsNothingAndGoesOn)
{
    Handle<KS::ActionSequence> sequence;
    Handle<FollowPathAction> follow = AddFollow(sequence, Follower::kLoop, true);
    follow->GetTarget()->SetValue(mRail->GetIdentifier() + 1000);
    Start(sequence);
    EXPECT_EQ(mScene.TakeLog().size(), 1u);
    EXPECT_FALSE(follow->GetFollower().Valid());
    EXPECT_EQ(Followers(), 0);
    EXPECT_EQ(mRail->GetComponentCount(), 1);
}

// A file keeps every setting; an entry without the speed reads speed 0, so
// a single pass stands at the start and never ends.
TEST_F(FollowPathActionTest, AFileKeepsTheSettingsAndAMissingSpeedIsZero)
{
    Handle<KS::ActionSequence> sequence;
    Handle<FollowPathAction> follow =
        AddFollow(sequence, Follower::kPingPong, true, ValueReference(2.5), Follower::kWorldUnitsPerSecond);
    Handle<FollowPathAction> copy = RoundTrip(follow);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mCart->GetIdentifier());
    EXPECT_EQ(copy->GetPath()->GetValue(), mRail->GetIdentifier());
    EXPECT_EQ(copy->GetLoopType(), Follower::kPingPong);
    EXPECT_EQ(copy->GetSpeedUnits(), Follower::kWorldUnitsPerSecond);
    EXPECT_TRUE(copy->GetWait());
    EXPECT_STREQ(copy->GetSummary()->CString(), "Make Cart follow the path: Rail at 2.5 World Units Per Second (Ping Pong)");

    // The same entry written by hand without 'FPSP'.
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const uint8_t zero = 0;
    const int32_t entry = archive->Add('FPAC', -1, &zero, sizeof(zero), true);
    const uint64_t cart = mCart->GetIdentifier();
    const uint64_t rail = mRail->GetIdentifier();
    const uint8_t wait = 1;
    archive->Add('WAIT', entry, &wait, sizeof(wait), true);
    archive->Add('FPTO', entry, &cart, sizeof(cart), true);
    archive->Add('FPTG', entry, &rail, sizeof(rail), true);
    Handle<KS::ActionSequence> played = NewSequence();
    Handle<FollowPathAction> slow = Append<FollowPathAction>(played);
    slow->Deserialize(archive, entry);
    EXPECT_EQ(slow->GetSpeed().Get(mScene.Pool()), 0.0);
    EXPECT_EQ(slow->GetLoopType(), Follower::kOnce);
    mScene.Script(played, "after");
    Start(played);
    mScene.Frames(6);
    EXPECT_NEAR(X(), 0.0f, 1e-3f);
    EXPECT_EQ(Followers(), 1);
    EXPECT_TRUE(mScene.TakeLog().empty());
}

// Options outside their lists show as unknown in the summary.
TEST_F(FollowPathActionTest, TheSummaryNamesOnlyKnownOptions)
{
    Handle<KS::ActionSequence> sequence;
    Handle<FollowPathAction> follow = AddFollow(sequence, 3, false, ValueReference(1.0), -1);
    EXPECT_STREQ(follow->GetSummary()->CString(), "Make Cart follow the path: Rail at 1 ???? (????" ")");
    follow->SetLoopType(Follower::kLoop);
    follow->SetSpeedUnits(Follower::kPathsPerSecond);
    follow->GetTarget()->SetValue(KS::GameObjectReference::kThisObject);
    EXPECT_STREQ(follow->GetSummary()->CString(),
                 "Make (this object) follow the path: Rail at 1 Paths Per Second (Loop)");
}

// The inspector's cells carry every setting into another action.
TEST_F(FollowPathActionTest, TheCellsCarryEverySetting)
{
    Handle<KS::ActionSequence> sequence;
    Handle<FollowPathAction> follow =
        AddFollow(sequence, Follower::kLoop, true, ValueReference(7.0), Follower::kWorldUnitsPerSecond);
    KS::FieldInstance* cells = follow->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    Handle<FollowPathAction> other = Append<FollowPathAction>(NewSequence());
    other->UpdateInfo(cells);
    KS::DestroyFields(cells, follow->Describe());
    EXPECT_EQ(other->GetTarget()->GetValue(), mCart->GetIdentifier());
    EXPECT_EQ(other->GetPath()->GetValue(), mRail->GetIdentifier());
    EXPECT_EQ(other->GetLoopType(), Follower::kLoop);
    EXPECT_EQ(other->GetSpeed().Get(mScene.Pool()), 7.0);
    EXPECT_EQ(other->GetSpeedUnits(), Follower::kWorldUnitsPerSecond);
    EXPECT_TRUE(other->GetWait());
}
