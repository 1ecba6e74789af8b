/*
 * Plays a fade to white in a scene seen through a displaced, zoomed camera and reads the drawn
 * pixels back at two moments. RunFrames is given steps of 0.25 s, so the fade's progress follows
 * from the number of frames. An even grey halfway and full white at the end show that the camera
 * neither shifts nor scales the fade.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "components/CameraComponent.h"
#include "components/ScreenEffects.h"
#include "components/VisualSceneRoot.h"
#include "data/ValueReference.h"
#include "input/CameraManager.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::Handle;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using ScreenFadeScreenshotTest = SceneScreenshotFixture;

// A running game whose camera is panned away and zoomed in: the fade still
// covers the whole cleared image evenly, in screen space.
TEST_F(ScreenFadeScreenshotTest, AFadeCoversTheWholeImageWhereverTheCameraLooks)
{
    VisualSceneRoot root(KS::AppRoot::kModePlayer, 0.25f, kWidth, kHeight);
    UseRoot(root.Pool(), kWidth, kHeight);
    Handle<KS::Scene> scene = root.SelectNewScene();
    ASSERT_TRUE(scene.Valid());
    Handle<KS::GameObject> cameraObject = root.AddObject(*scene, {500.0f, -300.0f});
    Handle<KS::CameraComponent> camera = cameraObject->AddComponent<KS::CameraComponent>();
    camera->SetLimitCameraSpeed(false);
    camera->SetZoomLevel(KS::ValueReference(3.0));

    // Half way to white over one second, then all the way.
    root.Get<KS::ScreenEffects>().StartScreenFade(KS::Color::WHITE, 1.0f, Handle<KS::ImageAsset>(), false, false);
    RunFrames(2, 0.25f);
    // Makes sure the zoom has taken effect; otherwise the pixels below would say nothing about a
    // moved camera.
    ASSERT_FLOAT_EQ(root.Get<KS::CameraManager>().GetZoom(), 3.0f);
    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    ASSERT_EQ(ImageHeight(), kHeight);
    for (int y : {0, kHeight / 2, kHeight - 1}) {
        for (int x : {0, kWidth / 2, kWidth - 1}) {
            const std::vector<int> pixel = Pixel(image, x, y);
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Two frames of 0.25 s are half the fade: 0.5 * 255 = 127.5, so rounding to 127 or 128
            // passes.
            EXPECT_LE(std::abs(pixel[0] - 128), 1);
            EXPECT_EQ(pixel[0], pixel[1]);
            EXPECT_EQ(pixel[0], pixel[2]);
            EXPECT_EQ(pixel[3], 255);
        }
    }
    // Four frames make 1.0 s, the fade's whole length, so no tolerance is needed.
    RunFrames(2, 0.25f);
    image = Image();
    for (int y : {0, kHeight - 1}) {
        for (int x : {0, kWidth - 1}) {
            EXPECT_EQ(Pixel(image, x, y), (std::vector<int>{255, 255, 255, 255})) << x << ", " << y;
        }
    }
}

} // namespace
