/*
 * Plays the sample's navigation scene and follows the traveller from its start to the flag. The
 * first frame produces the route, whose points are checked against the rock wall; then the
 * position is checked frame by frame until the navigation component disappears, which is the sign
 * of arrival. Scene positions are relative to the stage centre, while the wall's limits are in
 * stage points, so half the stage is added before comparing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "components/FollowPathComponent.h"
#include "components/NavigationComponent.h"
#include "components/PathComponent.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SplinePoint.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

using NavigationSceneScreenshotTest = SceneScreenshotFixture;

// The project's origin is the stage centre: stage points less half the stage.
constexpr Vector2 kHalfStage{512.0f, 384.0f};
// In scene coordinates this is (288, 216).
constexpr Vector2 kFlag = Vector2{800.0f, 600.0f} - kHalfStage;

// Takes a scene position and shifts it to stage points. The limits are strict, so a point exactly
// on the wall's edge counts as outside.
bool InsideRockWall(const Vector2& world)
{
    const Vector2 p = world + kHalfStage;
    return p.x > 300 && p.x < 700 && p.y > 300 && p.y < 660;
}

// Gives the first object of that name in scene order, or an invalid handle when there is none.
// Objects without a name are skipped before their text is read.
Handle<GameObject> Find(const KS::Scene& scene, const char* name)
{
    for (const Handle<GameObject>& object : scene.GetObjects()) {
        if (object->GetName().Valid() && std::string(object->GetName()->CString()) == name) {
            return object;
        }
    }
    return Handle<GameObject>();
}

// The sample's navigation scene as a game plays it: on scene start the
// traveller is sent to the flag beyond the rock wall, walks round it on the
// paved ground and stands at the flag.
TEST_F(NavigationSceneScreenshotTest, TheTravellerWalksRoundTheWallToTheFlag)
{
    const std::string project = std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp";
    ASSERT_TRUE(PlayScene(project, "Navigation.sne"));
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    ASSERT_TRUE(scene.Valid());
    Handle<GameObject> traveller = Find(*scene, "Traveller");
    Handle<GameObject> route = Find(*scene, "Route");
    ASSERT_TRUE(traveller.Valid() && route.Valid());
    ASSERT_TRUE(traveller->GetComponent<KS::FollowPathComponent>()->Playing()) << "a game starts it by itself";
    // Read before the first frame runs, because the route must begin at exactly this point.
    const Vector2 start = traveller->GetPosition();

    RunFrames(1);
    ASSERT_TRUE(traveller->GetComponent<KS::NavigationComponent>().Valid()) << "sent on scene start";
    const Handle<KS::PathComponent> path = route->GetComponent<KS::PathComponent>();
    // A start and an end alone would be a straight line; a detour needs at least one point between
    // them.
    ASSERT_GE(path->GetPointCount(), 3);
    EXPECT_EQ(path->GetPoint(0)->GetPosition(), start);
    EXPECT_EQ(path->GetPoint(path->GetPointCount() - 1)->GetPosition(), kFlag);
    // This covers the route's points but not the stretches between them, which the walk below
    // checks.
    for (int32_t i = 0; i < path->GetPointCount(); ++i) {
        EXPECT_FALSE(InsideRockWall(path->GetPoint(i)->GetPosition())) << i;
    }
    bool wentBelowTheWall = false;
    // The component is looked up anew each time since it is gone after arrival. The limit of 300
    // frames ends a walk that never arrives, and the check after the loop then fails.
    for (int frame = 0; frame < 300 && traveller->GetComponent<KS::NavigationComponent>().Valid(); ++frame) {
        EXPECT_FALSE(InsideRockWall(traveller->GetPosition())) << frame;
        // Once true it stays true. The wall's lower edge at stage y 300 is -84 in scene
        // coordinates.
        wentBelowTheWall = wentBelowTheWall || traveller->GetPosition().y + kHalfStage.y < 300;
        RunFrames(1);
    }
    EXPECT_FALSE(traveller->GetComponent<KS::NavigationComponent>().Valid()) << "arrived";
    EXPECT_TRUE(wentBelowTheWall);
    EXPECT_NEAR(traveller->GetPosition().x, kFlag.x, 0.01f);
    EXPECT_NEAR(traveller->GetPosition().y, kFlag.y, 0.01f);
    RunFrames(1);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "navigation_scene.png")));
}

} // namespace
