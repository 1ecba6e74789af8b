/*
 * Plays whole walks in a running scene and checks where the character ends up and which path it
 * was given. A NavigationComponent on the character holds the request; CreatePath finds a way over
 * the space's regions and writes its points into the shared path object, which the follower then
 * walks. Frames move the character, lay the path again when the space has changed, and remove the
 * component on arrival, so its presence tells that a walk is under way. The space's version rises
 * when its grid is prepared again, which the tests count to see rebuilds.
 */
#include "components/NavigationProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "InteractionScene.h"
#include "actions/ActionSequence.h"
#include "actions/ActionTestSupport.h"
#include "components/ClickableComponent.h"
#include "components/FollowPathComponent.h"
#include "components/NavigationComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/DebugManager.h"
#include "core/Region.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "scene/SplinePoint.h"

using KS::GameObject;
using KS::Handle;
using KS::NavigationComponent;
using KS::Vector2;

namespace {

// The strips are 200 units wide, so a character of this radius fits with room to spare.
constexpr float kRadius = 20.0f;
constexpr double kSpeed = 400.0;  // world units a second: 100 a frame

// A played scene with a U of walkable ground around a block in its middle
// (x 300 to 700, y 300 to 650): strips down the left, along the bottom and up
// the right. A character stands at the top of the left strip, with a
// stopped follower of the path object.
class NavigationWalkTest : public ::testing::Test {
protected:
    NavigationWalkTest() : mScene(KS::AppRoot::kModePlayer, 1024, 768)
    {
        // The space component has to exist before the strips, because AddStrip registers each one
        // through mSpace. The strips overlap at the two bottom corners, which joins them into one
        // U.
        mSpaceObject = mScene.AddBoxWith<KS::NavigationSpaceComponent>({0, 0}, 1, 0, &mSpace);
        mStrips = {AddStrip(100, 100, 300, 650), AddStrip(100, 100, 900, 300), AddStrip(700, 100, 900, 650)};
        mPathObject = mScene.AddBoxWith<KS::PathComponent>({0, 0}, 1, 0, &mPath);
        mCharacter = mScene.AddBoxWith<KS::FollowPathComponent>({200, 600}, 10, 3, &mFollower);
        mFollower->SetPathReference(KS::GameObjectReference::CreateMonitoredReferenceTo(mPathObject));
        mFollower->SetSpeed(KS::ValueReference(kSpeed));
        mFollower->SetSpeedUnits(KS::FollowPathComponent::kWorldUnitsPerSecond);
    }

    Handle<GameObject> AddStrip(float left, float bottom, float right, float top)
    {
        // The object sits at the origin, so its bounds can be given directly in world coordinates.
        // The space knows it by its identifier, and moving or disabling the object later changes
        // the ground.
        Handle<GameObject> strip = mScene.AddBox({0, 0}, 1);
        strip->SetBounds(KS::Region{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}});
        mSpace->AddRegion(strip->GetIdentifier());
        return strip;
    }

    // What the "Create Navigation Path" action does, then the follower started.
    void Send(const Vector2& target, float radius = kRadius)
    {
        // A component left from an unfinished walk takes the new request instead of a second one
        // being added.
        Handle<NavigationComponent> navigation = mCharacter->GetComponent<NavigationComponent>();
        if (!navigation.Valid()) {
            navigation = mCharacter->AddComponent<NavigationComponent>();
        }
        navigation->SetRequest(mSpaceObject, mPathObject, target, radius, false);
        navigation->CreatePath(mCharacter);
        // Comes after CreatePath, so that the follower starts on the new points and not on those
        // of the last walk.
        mFollower->Play();
    }

    // A designer debug log in a file of its own; its lines so far.
    void GiveDebugLog()
    {
        // The process number keeps test processes that run at the same time from writing to one
        // file.
        mLogBase = std::filesystem::temp_directory_path() / ("ks-navigation-" + std::to_string(::getpid()));
        mScene.Add<KS::DebugManager>()->SetDebugFileName(mLogBase.c_str());
    }
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        KS::DebugManager& debug = *KS::RootServices(mScene.Pool()).Get<KS::DebugManager>();
        for (int32_t i = 0; i < debug.GetTotalLogCount(); ++i) {
            lines.emplace_back(debug.GetLogTextAbsolute(i));
        }
        return lines;
    }

    // True from the request until the character arrives, even while the follower is stopped or the
    // character is disabled.
    bool Walking() const { return mCharacter->GetComponent<NavigationComponent>().Valid(); }
    Vector2 Position() const { return mCharacter->GetPosition(); }
    std::vector<Vector2> PathPoints() const
    {
        std::vector<Vector2> points;
        for (int32_t i = 0; i < mPath->GetPointCount(); ++i) {
            points.push_back(mPath->GetPoint(i)->GetPosition());
        }
        return points;
    }
    // There is no upper limit on y, so crossing the gap above the block counts as inside as well.
    // The edges do not count, as they belong to the strips.
    static bool InsideBlock(const Vector2& p) { return p.x > 300 && p.x < 700 && p.y > 300; }

    InteractionScene mScene;
    Handle<GameObject> mSpaceObject;
    Handle<KS::NavigationSpaceComponent> mSpace;
    std::vector<Handle<GameObject>> mStrips;
    Handle<GameObject> mPathObject;
    Handle<KS::PathComponent> mPath;
    Handle<GameObject> mCharacter;
    Handle<KS::FollowPathComponent> mFollower;
    std::filesystem::path mLogBase;
};

} // namespace

TEST_F(NavigationWalkTest, ACharacterWalksAroundTheBlockToAClickedPoint)
{
    // The ground answers a click by sending the character where the mouse is.
    Handle<GameObject> ground = mScene.AddBoxWith<KS::ClickableComponent>({512, 384}, 512, 1);
    Handle<KS::ClickableComponent> clickable = ground->GetComponent<KS::ClickableComponent>();
    auto* action = static_cast<ActionTest::CountingAction*>(
        clickable->GetActions()->AddAction(ActionTest::CountingAction::kType).Get());
    // The lambda runs while a frame handles the click, so the target is the mouse position at that
    // moment.
    action->mOnRun = [this] { Send(mScene.Input().GetMousePosition()); };

    mScene.MoveAndFrame({800, 600});
    mScene.PressAndFrame();
    mScene.ReleaseAndFrame();
    ASSERT_TRUE(Walking());
    const std::vector<Vector2> points = PathPoints();
    // Two points would be the straight line through the block; a way around it needs at least one
    // more.
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), (Vector2{200, 600}));
    EXPECT_EQ(points.back(), (Vector2{800, 600}));
    bool passedBelow = false;
    // The way is at least about 1030 units: 316 down to the block's lower left corner, 400 beneath
    // it and 316 up again, so 11 frames or more. The limit of 40 ends the loop if the character
    // never arrives.
    for (int frame = 0; frame < 40 && Walking(); ++frame) {
        EXPECT_FALSE(InsideBlock(Position())) << frame << ": " << Position().x << ", " << Position().y;
        passedBelow = passedBelow || Position().y < 300;
        mScene.Frame();
    }
    EXPECT_FALSE(Walking()) << "the navigation component goes once the character arrived";
    EXPECT_TRUE(passedBelow);
    EXPECT_NEAR(Position().x, 800.0f, 0.01f);
    EXPECT_NEAR(Position().y, 600.0f, 0.01f);
}

// A request lays the way and leaves starting the walk to whoever asked: the
// follower is started by hand here, as a Follow Path action starts its own.
TEST_F(NavigationWalkTest, EachRequestWalksOnceTheFollowerIsStarted)
{
    struct Walk {
        Vector2 target;
        int frames;
    };
    // Each walk begins where the last one ended, so the order matters. The legs are 400, 600 and
    // 400 units, or 4, 6 and 4 frames at 100 a frame, and the counts leave some spare.
    const Walk walks[] = {{{200, 200}, 8}, {{800, 200}, 10}, {{800, 600}, 8}};
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.target.x);
        ASSERT_FALSE(mFollower->Playing()) << "stopped before the request";
        Handle<NavigationComponent> navigation = mCharacter->GetComponent<NavigationComponent>();
        if (!navigation.Valid()) {
            navigation = mCharacter->AddComponent<NavigationComponent>();
        }
        // Written out instead of calling Send, because Send would start the follower before the
        // check that the request leaves it stopped.
        navigation->SetRequest(mSpaceObject, mPathObject, walk.target, kRadius, false);
        navigation->CreatePath(mCharacter);
        EXPECT_FALSE(mFollower->Playing()) << "the request does not start a stopped follower";
        mFollower->Play();
        mScene.Frames(walk.frames);
        EXPECT_FALSE(Walking());
        EXPECT_NEAR(Position().x, walk.target.x, 0.01f);
        EXPECT_NEAR(Position().y, walk.target.y, 0.01f);
    }
}

// A follower the designer stopped stays where it is when the navigation space changes.
TEST_F(NavigationWalkTest, AStoppedFollowerStaysStillWhenItsSpaceChanges)
{
    Send({800, 600});
    mScene.Frames(2);
    ASSERT_TRUE(Walking());
    // Stops the follower in the middle of the walk while the request stays on the character.
    mFollower->Reset();
    const Vector2 stoppedAt = Position();
    const int32_t version = mSpace->GetVersion();
    // Moving a region changes the ground, and that makes the space out of date for the walk under
    // way.
    mStrips[0]->SetLocalPosition({0, -10});
    mScene.Frames(3);
    // Three frames passed but the version rose by one: the change is taken up once, not again in
    // each frame.
    EXPECT_EQ(mSpace->GetVersion(), version + 1) << "the path was laid again";
    EXPECT_FALSE(mFollower->Playing());
    EXPECT_EQ(Position(), stoppedAt);
}

TEST_F(NavigationWalkTest, ACharacterAtItsTargetArrivesInTheSameFrame)
{
    Send({200, 600});
    // The start and the target are both kept although they are the same point, so the path has an
    // end to arrive at.
    EXPECT_EQ(PathPoints(), (std::vector<Vector2>{{200, 600}, {200, 600}}));
    mScene.Frame();
    EXPECT_FALSE(Walking());
}

TEST_F(NavigationWalkTest, NowhereToStandKeepsTheCharacterInPlace)
{
    // Nowhere in strips 200 wide can a radius of 500 stand. The path then begins and ends at the
    // character, which counts as arriving on the next frame and so clears the request without a
    // move.
    Send({800, 600}, 500.0f);
    EXPECT_EQ(PathPoints(), (std::vector<Vector2>{{200, 600}, {200, 600}}));
    mScene.Frame();
    EXPECT_FALSE(Walking());
    EXPECT_EQ(Position(), (Vector2{200, 600}));
}

TEST_F(NavigationWalkTest, TheDesignerLogSaysWhyNobodyWalks)
{
    GiveDebugLog();
    // The names are set before the request, since the messages quote them as they are logged.
    mSpaceObject->GetName()->Set("Courtyard");
    mCharacter->GetName()->Set("Hero");
    mSpace->SetMinimumGap(KS::ValueReference(0.5));
    Send({800, 600});
    // The ground spans 800 by 550 units, too many cells at so small a gap, and a grid that is too
    // large is left empty. That is why the second message follows the first.
    EXPECT_EQ(mSpace->GetGrid().GetWidth(), 0);
    const std::vector<std::string> expected = {
        "[0 (0)] Error: ** The navigation space 'Courtyard' is too large to prepare at a minimum gap of 0.5. Use a "
        "larger minimum gap, or a smaller space.",
        "[0 (0)] Error: ** The navigation space 'Courtyard' has nowhere for 'Hero' to stand, so it stays in place.",
    };
    EXPECT_EQ(LogLines(), expected);
    // The log consists of two files with the same base name. The checks above do not end the test
    // when they fail, so both are removed in that case too.
    std::filesystem::remove(mLogBase.string() + ".log");
    std::filesystem::remove(mLogBase.string() + ".idx");
}

TEST_F(NavigationWalkTest, ARegionDisabledOnTheWayRebuildsThePathFromWhereTheCharacterIs)
{
    Send({800, 600});
    mScene.Frames(4);
    ASSERT_TRUE(Walking());
    // Makes the later check for progress 0 mean something: the follower must have moved along the
    // old path first.
    ASSERT_GT(mFollower->GetProgress(), 0.0f);
    const int32_t version = mSpace->GetVersion();
    // Without the right strip the target is off the ground: the path now ends
    // at the reached ground nearest it, on the bottom strip below it.
    mStrips[2]->SetEnabledFlag(false);
    mScene.Frame();
    EXPECT_EQ(mSpace->GetVersion(), version + 1);
    const std::vector<Vector2> points = PathPoints();
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.back().x, 800.0f, 13.2f);
    EXPECT_LT(points.back().y, 300.0f);
    // Built from where the character stands after this frame's step, and
    // the follower starts it afresh.
    EXPECT_EQ(points.front(), Position());
    // Progress belongs to one path; kept over to the new one, it would place the character partway
    // along points it has not walked.
    EXPECT_EQ(mFollower->GetProgress(), 0.0f);
    // Arrival is now judged by the new path's end, so the walk finishes although the clicked
    // target was never reached.
    mScene.Frames(30);
    EXPECT_FALSE(Walking());
    EXPECT_LT(Position().y, 300.0f);
}

TEST_F(NavigationWalkTest, ADisabledCharacterKeepsItsRequest)
{
    Send({800, 600});
    mCharacter->SetEnabledFlag(false);
    mStrips[0]->SetLocalPosition({0, -10});
    // Read after the strip has moved, and still the version rises only later: the move alone
    // prepares nothing, the next frame with an enabled walker does.
    const int32_t version = mSpace->GetVersion();
    mScene.Frames(3);
    EXPECT_TRUE(Walking());
    EXPECT_EQ(mSpace->GetVersion(), version);
    // The request was kept while the character was disabled, so the missed change is caught up
    // with in the first frame after this.
    mCharacter->SetEnabledFlag(true);
    mScene.Frame();
    EXPECT_EQ(mSpace->GetVersion(), version + 1);
}

TEST_F(NavigationWalkTest, AMissingPathObjectLeavesTheOldPathEnd)
{
    // Gives the path an end at the character's own position, which the next request has to leave
    // alone.
    Send({200, 600});
    Handle<NavigationComponent> navigation = mCharacter->GetComponent<NavigationComponent>();
    navigation->SetRequest(mSpaceObject, Handle<GameObject>(), {800, 600}, kRadius, false);
    navigation->CreatePath(mCharacter);
    // Without a path object there is nowhere to write points, so the end does not become (800,
    // 600). The character already stands at the old end, and the next frame counts it as arrived.
    EXPECT_EQ(navigation->GetPathEnd(), (Vector2{200, 600}));
    mScene.Frame();
    EXPECT_FALSE(Walking());
}
