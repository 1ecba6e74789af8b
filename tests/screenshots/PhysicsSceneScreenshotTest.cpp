#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "components/PhysicsComponent.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

using PhysicsSceneScreenshotTest = SceneScreenshotFixture;

// The sample's physics scene played as a game: the four crates fall, tumble
// and settle, and after six seconds lie still on the floor or on each other.
TEST_F(PhysicsSceneScreenshotTest, TheCratesFallOntoTheFloorAndComeToRest)
{
    const std::string project = std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp";
    ASSERT_TRUE(PlayScene(project, "Physics.sne"));
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    ASSERT_TRUE(scene.Valid());
    std::vector<Handle<GameObject>> bodies;
    scene->FindObjectsByComponent<KS::PhysicsComponent>(bodies);
    std::vector<Handle<GameObject>> crates;
    Handle<GameObject> floor;
    for (const Handle<GameObject>& body : bodies) {
        if (body->GetComponent<KS::PhysicsComponent>()->GetBodyType() == KS::PhysicsComponent::kDynamic) {
            crates.push_back(body);
        } else {
            floor = body;
        }
    }
    ASSERT_EQ(crates.size(), 4u);
    ASSERT_TRUE(floor.Valid());
    // The floor is 64 high, the crates 80 on a side.
    const float floorTop = floor->GetPosition().y + 32.0f;

    RunFrames(330);
    std::vector<Vector2> settled;
    for (const Handle<GameObject>& crate : crates) {
        settled.push_back(crate->GetPosition());
    }
    RunFrames(30);
    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), 1024);
    for (size_t i = 0; i < crates.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector2 at = crates[i]->GetPosition();
        EXPECT_NEAR(at.x, settled[i].x, 0.5f) << "at rest";
        EXPECT_NEAR(at.y, settled[i].y, 0.5f) << "at rest";
        // On the floor or on a crate: never below the floor's top, nor in the air above a crate.
        EXPECT_GT(at.y, floorTop + 39.0f);
        EXPECT_LT(at.y, floorTop + 80.0f * 1.5f + 8.0f);
        const float speed = std::sqrt(crates[i]->GetComponent<KS::PhysicsComponent>()->GetVelocity().LengthSquared());
        EXPECT_LT(speed, 2.0f);
    }
    // Rows count from the top: the floor's pale edge, and black sky above the crates.
    EXPECT_EQ(Pixel(image, 40, 768 - 60), (std::vector<int>{170, 170, 160, 255}));
    EXPECT_EQ(Pixel(image, 40, 40), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "physics_scene.png")));
}

} // namespace
