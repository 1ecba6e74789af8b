#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "actions/BlockClicksAction.h"
#include "components/ButtonComponent.h"
#include "components/InteractionScene.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using InteractionSceneScreenshotTest = SceneScreenshotFixture;

// The sample's interaction scene played as a player plays it: the gem is
// dragged into the box, the lock button is clicked, and the gem then stays
// where it is.
TEST_F(InteractionSceneScreenshotTest, TheGemIsDraggedIntoTheBoxAndTheLockButtonHoldsIt)
{
    const std::string folder = std::string(KS_SAMPLE_PROJECT) + "/";
    InteractionScene scene(KS::AppRoot::kModePlayer, kWidth, kHeight, folder);
    UseRoot(scene.Pool(), kWidth, kHeight);
    ASSERT_TRUE(scene.LoadSceneFile(folder + "Interaction.sne"));
    Handle<GameObject> gem = scene.Find("Gem");
    Handle<GameObject> box = scene.Find("Box");
    Handle<GameObject> lock = scene.Find("Lock Button");
    ASSERT_TRUE(gem.Valid() && box.Valid() && lock.Valid());
    // The images load in the background; their objects take their size once drawn.
    for (int frame = 0; frame < 600 && (gem->GetBounds().points.empty() || box->GetBounds().points.empty()); ++frame) {
        RunFrames(1);
    }
    ASSERT_FALSE(gem->GetBounds().points.empty());

    // Grabbed a little off its centre and carried over in steps.
    const Vector2 grab = gem->GetPosition() + Vector2{10, -6};
    const Vector2 carry = box->GetPosition() - gem->GetPosition();
    scene.MoveTo(grab);
    RunFrames(1);
    scene.Press();
    RunFrames(1);
    for (float t = 0.25f; t <= 1.0f; t += 0.25f) {
        scene.MoveTo(grab + carry * t);
        RunFrames(1);
    }
    scene.Release();
    RunFrames(1);
    EXPECT_NEAR(gem->GetPosition().x, box->GetPosition().x, 0.01f);
    EXPECT_NEAR(gem->GetPosition().y, box->GetPosition().y, 0.01f);
    EXPECT_TRUE(box->PointInBounds(gem->GetPosition()));

    // The lock: hover, press, release over it.
    // The bar's colour on the screen tells which look shows.
    Handle<KS::ButtonComponent> button = lock->GetComponent<KS::ButtonComponent>();
    const int barX = int(lock->GetPosition().x) + 40;
    const int barY = kHeight - int(lock->GetPosition().y);
    EXPECT_EQ(Pixel(Image(), barX, barY), (std::vector<int>{90, 110, 150, 255})) << "idle";
    scene.MoveTo(lock->GetPosition());
    RunFrames(1);
    EXPECT_TRUE(button->ResolveLook(KS::ButtonComponent::kHover)->GetEnabledFlag());
    EXPECT_EQ(Pixel(Image(), barX, barY), (std::vector<int>{130, 160, 220, 255})) << "hover";
    scene.Press();
    RunFrames(1);
    EXPECT_TRUE(button->ResolveLook(KS::ButtonComponent::kDown)->GetEnabledFlag());
    EXPECT_EQ(Pixel(Image(), barX, barY), (std::vector<int>{230, 190, 80, 255})) << "down";
    scene.Release();
    RunFrames(2);
    EXPECT_FALSE(scene.Input().CanObjectReceiveMouseEvents(gem->GetIdentifier())) << "the lock blocks clicks";

    // Locked, the gem cannot be carried off.
    const Vector2 placed = gem->GetPosition();
    scene.MoveTo(placed);
    RunFrames(1);
    scene.Press();
    RunFrames(1);
    scene.MoveTo(placed + Vector2{-200, -150});
    RunFrames(1);
    scene.Release();
    RunFrames(1);
    EXPECT_EQ(gem->GetPosition(), placed);
    EXPECT_TRUE(button->ResolveLook(KS::ButtonComponent::kIdle)->GetEnabledFlag()) << "blocked, the button is idle";

    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    ASSERT_EQ(ImageHeight(), kHeight);
    // Rows count from the top. The gem's light facet in the box, the box's
    // dark floor beside it, and the gem's old place empty.
    const Vector2 gemAt = gem->GetPosition();
    const std::vector<int> facet = Pixel(image, int(gemAt.x) - 8, kHeight - int(gemAt.y) - 8);
    EXPECT_GE(facet[2], 240) << "the gem's facet";
    EXPECT_EQ(Pixel(image, int(box->GetPosition().x) + 60, kHeight - int(box->GetPosition().y)),
              (std::vector<int>{40, 30, 25, 255}))
        << "the box's floor";
    EXPECT_EQ(Pixel(image, 260, kHeight - 440), (std::vector<int>{0, 0, 0, 255})) << "where the gem lay";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "interaction_scene.png")));
}

} // namespace
