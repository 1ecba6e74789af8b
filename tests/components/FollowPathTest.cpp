/*
 * Drives path followers through small scenes and checks where their objects stand and whether they
 * still play. A run frame lasts 0.25 s, so a speed of 1 path per second adds 0.25 to the progress.
 * Progress counts passes: its whole part is the number of passes completed and its fraction the
 * place within the current one. The tests set a follower up through one helper, run frames, then
 * compare the object's position with values worked out from speed and frame count. Later tests
 * cover saving, loading in both modes and editing through the inspector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "components/FollowPathComponent.h"
#include "components/MotionScene.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"

namespace {

using KS::FollowPathComponent;
using KS::GameObject;
using KS::Handle;
using KS::PathComponent;
using KS::ValueReference;
using KS::Vector2;
using Follower = FollowPathComponent;

// Designated initialisers let a test name only the settings that differ from these defaults: one
// pass, in one second.
struct FollowSetup {
    int32_t loop = Follower::kOnce;
    double speed = 1.0;
    int32_t units = Follower::kPathsPerSecond;
};

// A mover at (-500, -500) following the path object, playing.
Handle<Follower> AddFollower(MotionScene& scene, const Handle<GameObject>& path, const FollowSetup& setup,
                             Handle<GameObject>* mover = nullptr, bool play = true)
{
    // No path used here passes through this point, so an object found anywhere else was placed by
    // its follower.
    Handle<GameObject> object = scene.AddObject({-500.0f, -500.0f});
    Handle<Follower> follower = object->AddComponent<Follower>();
    follower->SetLoopType(setup.loop);
    follower->SetSpeed(ValueReference(setup.speed));
    follower->SetSpeedUnits(setup.units);
    // The reference holds the path object's identifier, and 0 stands for no path. An invalid
    // handle must not be dereferenced, hence the check.
    follower->GetPathReference()->SetValue(path.Valid() ? path->GetIdentifier() : 0);
    // Tests that load or edit a follower pass false, so that playing afterwards can only come from
    // what they check.
    if (play) {
        follower->Play();
    }
    if (mover != nullptr) {
        *mover = object;
    }
    return follower;
}

// With a length of 100, a distance in world units is also a percentage of the path.
const std::vector<Vector2> kStraight = {{0, 0}, {100, 0}};

TEST(FollowPathTest, HalfAPathASecondTakesTwoSecondsAndStopsAtTheEnd)
{
    MotionScene scene;
    Handle<GameObject> path = scene.AddPath(kStraight);
    Handle<GameObject> mover;
    Handle<Follower> follower = AddFollower(scene, path, {.speed = 0.5}, &mover);
    // Each frame adds 0.5 * 0.25 = 0.125. Frame 4 is at 0.5 and frame 8 exactly at 1.0, which
    // still counts as playing; only frame 9 goes beyond the end and stops.
    for (int32_t frame = 1; frame <= 9; ++frame) {
        SCOPED_TRACE(frame);
        scene.Run(1);
        EXPECT_EQ(follower->Playing(), frame < 9) << "reset on the first frame past the end";
        if (frame == 4) {
            EXPECT_NEAR(mover->GetPosition().x, 50.0f, 1e-4f);
        }
    }
    // Stopping leaves the object at the end of the path, although the follower itself has been
    // reset.
    EXPECT_NEAR(mover->GetPosition().x, 100.0f, 1e-4f);
    EXPECT_NEAR(mover->GetPosition().y, 0.0f, 1e-4f);
}

TEST(FollowPathTest, WorldUnitsStopJustShortOfTheDistanceAndALoopDropsWhatPassesTheEnd)
{
    MotionScene scene;
    Handle<GameObject> path = scene.AddPath(kStraight);
    Handle<GameObject> mover;
    Handle<GameObject> halfway;
    Handle<Follower> follower =
        AddFollower(scene, path, {.loop = Follower::kLoop, .speed = 160.0, .units = Follower::kWorldUnitsPerSecond},
                    &mover);
    AddFollower(scene, path, {.speed = 200.0, .units = Follower::kWorldUnitsPerSecond}, &halfway);
    scene.Run(1);
    // 200 units per second cover 50 in a frame. The bounds are one-sided because the follower may
    // fall slightly short of the distance but must not exceed it.
    EXPECT_LE(halfway->GetPosition().x, 50.0f);
    EXPECT_GE(halfway->GetPosition().x, 49.99f) << "the last parameter within reach of the middle";
    EXPECT_LE(mover->GetPosition().x, 40.0f);
    EXPECT_GE(mover->GetPosition().x, 39.99f);
    scene.Run(1);
    EXPECT_LE(mover->GetPosition().x, 80.0f);
    // The shortfall of each step adds up, so two steps are allowed twice the slack of one.
    EXPECT_GE(mover->GetPosition().x, 79.98f);
    scene.Run(1);
    // 80 + 40 would be 120, but the 20 beyond the end are not carried into the next pass: progress
    // lands on exactly 1.0, and the following frame starts from 0 and reaches 40.
    EXPECT_NEAR(mover->GetPosition().x, 0.0f, 1e-4f) << "past the end: the next whole pass, at the start";
    EXPECT_FLOAT_EQ(follower->GetProgress(), 1.0f);
    scene.Run(1);
    EXPECT_NEAR(mover->GetPosition().x, 40.0f, 0.01f);
    EXPECT_TRUE(follower->Playing()) << "a loop never ends by itself";
}

// Many followers share few paths in one frame; a frame with more distinct
// paths than it keeps still puts each follower on its own.
TEST(FollowPathTest, EachFollowerOfManyPathsTravelsItsOwn)
{
    MotionScene scene;
    std::vector<Handle<GameObject>> movers;
    for (int32_t i = 0; i < 20; ++i) {
        Handle<GameObject> path = scene.AddPath({{0, float(10 * i)}, {100, float(10 * i)}});
        for (int32_t twin = 0; twin < 2; ++twin) {
            movers.emplace_back();
            // The pointer into the vector is used only during this call, so later growth of the
            // vector cannot leave it dangling.
            AddFollower(scene, path, {.speed = 2.0}, &movers.back());
        }
    }
    scene.Run(1);
    for (size_t k = 0; k < movers.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(movers[k]->GetPosition().x, 50.0f, 1e-3f);
        // Integer division takes both twins back to their path: movers 6 and 7 belong to path 3,
        // at y = 30.
        EXPECT_NEAR(movers[k]->GetPosition().y, float(10 * (k / 2)), 1e-3f);
    }
}

TEST(FollowPathTest, APingPongRunsBackOnItsSecondPass)
{
    MotionScene scene;
    Handle<PathComponent> path;
    Handle<GameObject> pathObject = scene.AddPath({{0, 0}, {100, 0}, {100, 100}}, &path);
    Handle<GameObject> mover;
    Handle<Follower> follower = AddFollower(scene, pathObject, {.loop = Follower::kPingPong}, &mover);
    follower->SetProgress(1.25f);
    // A progress of 1.25 is a quarter of the way into the second pass, which runs backwards: 1 -
    // 0.25 = 0.75 along the path.
    const Vector2 back = path->GetPositionOnPath(0.75f);
    EXPECT_EQ(follower->GetValue(), back);
    follower->SetProgress(1.0f);
    EXPECT_EQ(follower->GetValue(), (Vector2{100, 100})) << "at the end after one pass";
    follower->SetProgress(2.0f);
    EXPECT_EQ(follower->GetValue(), (Vector2{0, 0})) << "at the start after two";

    follower->SetProgress(0.0f);
    // Five frames at 0.25 reach 1.25 by playing, the same progress that was set by hand above.
    // Passes count from 0, so odd ones run backwards.
    scene.Run(5);
    EXPECT_EQ(mover->GetPosition(), back);
    EXPECT_FALSE(follower->IsForward(1));
    EXPECT_TRUE(follower->IsForward(2));
}

TEST(FollowPathTest, APausedFollowerStaysOnItsMovingPathAndARewoundOneRunsAgain)
{
    MotionScene scene;
    Handle<GameObject> path = scene.AddPath(kStraight);
    Handle<GameObject> paused;
    Handle<Follower> pausedFollower = AddFollower(scene, path, {}, &paused);
    Handle<GameObject> finished;
    Handle<Follower> finishedFollower = AddFollower(scene, path, {.speed = 2.0}, &finished);
    finishedFollower->SetRewindWhenDisabled(true);
    // The paused-to-be follower gets to 0.75. The faster one goes 0.5, 1.0, then past the end, so
    // three frames are the fewest that stop it.
    scene.Run(3);
    EXPECT_FALSE(finishedFollower->Playing()) << "past its end";

    pausedFollower->Pause();
    // Moving the path after both followers have been placed shows whether each still reads its
    // current position.
    path->SetLocalPosition({0.0f, 10.0f});
    finished->SetEnabledFlag(false);
    scene.Run(2);
    // Pausing is separate from stopping: a paused follower still counts as playing but its
    // progress stands still.
    EXPECT_TRUE(pausedFollower->Playing());
    EXPECT_FLOAT_EQ(pausedFollower->GetProgress(), 0.75f);
    EXPECT_NEAR(paused->GetPosition().y, 10.0f, 1e-4f) << "placed every frame while paused";
    EXPECT_TRUE(finishedFollower->Playing()) << "restarted while disabled";
    // Still 0 after two disabled frames, so the restarted follower does not advance until its
    // object is enabled.
    EXPECT_FLOAT_EQ(finishedFollower->GetProgress(), 0.0f);

    finished->SetEnabledFlag(true);
    scene.Run(1);
    EXPECT_NEAR(finished->GetPosition().x, 50.0f, 1e-3f) << "half the path from its start";
    EXPECT_NEAR(finished->GetPosition().y, 10.0f, 1e-3f);
}

// Degenerate settings play out to a defined place in a bounded number of frames.
TEST(FollowPathTest, DegeneratePathsAndSpeedsEndSomewhereDefined)
{
    struct Case {
        const char* name;
        std::optional<std::vector<Vector2>> path;  // none: the follower names no path
        FollowSetup setup;
        Vector2 position;  // after four frames
        bool playing;
    };
    // The origin is also the start of the straight path, and no object begins there, so (0, 0)
    // proves the follower placed it. A single point at (30, 30) gives the origin too, not that
    // point, while coincident points give their common place.
    const Case cases[] = {
        {"speed 0 stands at the start", kStraight, {.speed = 0.0}, {0, 0}, true},
        {"a negative speed stops at the start", kStraight, {.speed = -1.0}, {0, 0}, false},
        {"a negative distance does not move", kStraight, {.speed = -50.0, .units = Follower::kWorldUnitsPerSecond},
         {0, 0}, true},
        {"no path: at the origin, each advance a whole pass", std::nullopt,
         {.speed = 10.0, .units = Follower::kWorldUnitsPerSecond}, {0, 0}, false},
        {"one point", std::vector<Vector2>{{30, 30}}, {.loop = Follower::kLoop, .speed = 10.0,
                                                       .units = Follower::kWorldUnitsPerSecond},
         {0, 0}, true},
        {"coincident points", std::vector<Vector2>{{8, 8}, {8, 8}, {8, 8}},
         {.loop = Follower::kPingPong, .speed = 10.0, .units = Follower::kWorldUnitsPerSecond}, {8, 8}, true},
        {"a huge distance ends the pass", kStraight, {.speed = 1e30, .units = Follower::kWorldUnitsPerSecond},
         {100, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene scene;
        Handle<GameObject> path = c.path ? scene.AddPath(*c.path) : Handle<GameObject>();
        Handle<GameObject> mover;
        Handle<Follower> follower = AddFollower(scene, path, c.setup, &mover);
        // Four frames suffice for the cases that stop: without a path, the first advance completes
        // the only pass and the next goes past it.
        scene.Run(4);
        EXPECT_FALSE(std::isnan(mover->GetPosition().x));
        EXPECT_NEAR(mover->GetPosition().x, c.position.x, 1e-3f);
        EXPECT_NEAR(mover->GetPosition().y, c.position.y, 1e-3f);
        EXPECT_EQ(follower->Playing(), c.playing);
    }
}

TEST(FollowPathTest, ASceneLoadedInTheEditorLeavesFollowersStoppedAndAGameStartsThem)
{
    MotionScene author(KS::AppRoot::kModeEditor);
    Handle<GameObject> path = author.AddPath(kStraight);
    Handle<Follower> follower = AddFollower(author, path, {.loop = Follower::kLoop, .speed = 0.5}, nullptr, false);
    follower->SetRewindWhenDisabled(true);

    // The same authored scene is loaded once per mode, so any difference between the rounds comes
    // from the mode alone.
    for (int32_t mode : {KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer}) {
        SCOPED_TRACE(mode);
        MotionScene root(mode);
        ASSERT_TRUE(root.Load(author.Scene()).Valid());
        std::vector<Handle<GameObject>> found;
        root.Scene().FindObjectsByComponent<Follower>(found);
        ASSERT_EQ(found.size(), 1u);
        Handle<Follower> loaded = found[0]->GetComponent<Follower>();
        EXPECT_EQ(loaded->Playing(), mode == KS::AppRoot::kModePlayer);
        EXPECT_EQ(loaded->GetLoopType(), Follower::kLoop);
        EXPECT_DOUBLE_EQ(loaded->GetSpeed().Get(root.Pool()), 0.5);
        EXPECT_TRUE(loaded->GetRewindWhenDisabled());
        ASSERT_TRUE(loaded->GetPathComponent().Valid()) << "the path reference came back";
        root.Run(2);
        // Two frames at 0.5 reach progress 0.25, which lies at 20.3125 rather than 25: progress is
        // a curve parameter, not a share of the length. A Catmull-Rom segment with doubled end
        // points gives 0.5 * (100t + 300t² - 200t³) = 20.3125 at t = 0.25. In the editor the
        // stopped follower leaves its object where it was authored.
        EXPECT_NEAR(found[0]->GetPosition().x, mode == KS::AppRoot::kModePlayer ? 20.3125f : -500.0f, 1e-3f);
    }
}

TEST(FollowPathTest, TheInspectorPicksThePathWithoutFreeTextAndWritesTheSettingsBack)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    Handle<GameObject> path = scene.AddPath(kStraight);
    Handle<Follower> follower = AddFollower(scene, Handle<GameObject>(), {}, nullptr, false);
    KS::FieldInstance* cells = follower->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].pickerKind, Follower::kPathPickerBehaviour);
    // The picker cell carries the object's unique ID, while the reference stores its identifier;
    // UpdateInfo has to translate one into the other.
    cells[0].value.objectID = int64_t(path->GetUniqueID());
    cells[1].value.intValue = Follower::kPingPong;
    cells[3].value.intValue = Follower::kWorldUnitsPerSecond;
    cells[4].value.boolValue = 1;
    follower->UpdateInfo(cells);
    EXPECT_EQ(follower->GetPathReference()->GetValue(), path->GetIdentifier());
    EXPECT_EQ(follower->GetLoopType(), Follower::kPingPong);
    EXPECT_EQ(follower->GetSpeedUnits(), Follower::kWorldUnitsPerSecond);
    EXPECT_TRUE(follower->GetRewindWhenDisabled());

    // A bare entry: no speed means standing still.
    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const uint8_t zero = 0;
    // The follower still has a speed of 1 and the path picked above, so reading this entry must
    // overwrite both, not merely leave defaults in place.
    follower->Deserialize(archive, archive->Add('FOPA', -1, &zero, 1, true));
    EXPECT_DOUBLE_EQ(follower->GetSpeed().Get(scene.Pool()), 0.0);
    EXPECT_EQ(follower->GetPathReference()->GetValue(), 0u);
}

} // namespace
