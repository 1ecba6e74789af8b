#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/FadeScreenAction.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "components/ComponentScene.h"
#include "components/RenderImageComponent.h"
#include "project/Project.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::ImageAsset;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A running game whose stage is the image, one stage unit a pixel, with an
// action monitor to run a fade.
class FadeScreenActionScreenshotTest : public SceneScreenshotFixture {
protected:
    FadeScreenActionScreenshotTest() : mScene(KS::AppRoot::kModePlayer)
    {
        KS::Project& project = *mScene.Root().Get<KS::Project>();
        project.mStageWidth = kWidth;
        project.mStageHeight = kHeight;
        project.mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
        project.SyncViewportToDevice();
        mScene.Root().Set<KS::ActionMonitor>(mScene.Make<KS::ActionMonitor>());
    }

    // An image of the pixels (RGBA, rows from the top) registered under path.
    Handle<ImageAsset> MakeImage(const char* path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
    {
        Handle<ImageAsset> image = mScene.Database().GetOrCreateAsset<ImageAsset>(path);
        uint8_t* pixels = new uint8_t[rgba.size()];
        std::copy(rgba.begin(), rgba.end(), pixels);
        image->SetRawData(pixels, width, height, 4);
        return image;
    }

    ComponentScene mScene;
};

// Half way through a one-second fade to dark blue through a left-to-right
// ramp mask, over a backdrop of four coloured quarters.
TEST_F(FadeScreenActionScreenshotTest, AMaskedFadeHalfWay)
{
    UseRoot(mScene.Pool(), kWidth, kHeight);
    const std::vector<uint8_t> quarters = {
        255, 64, 64, 255, 64, 255, 64, 255,  // top: red, green
        64, 64, 255, 255, 255, 255, 64, 255, // bottom: blue, yellow
    };
    Handle<KS::RenderImageComponent> backdrop;
    Handle<GameObject> object = mScene.AddObjectWith<KS::RenderImageComponent>({32.0f, 24.0f}, &backdrop);
    backdrop->SetImage(MakeImage("Backdrop.png", 2, 2, quarters));
    object->SetLocalScale({32.0f, 24.0f});
    std::vector<uint8_t> ramp;
    for (int x = 0; x < 8; ++x) {
        const uint8_t value = uint8_t(x * 255 / 7);
        ramp.insert(ramp.end(), {value, value, value, value});
    }

    Handle<KS::ActionSequence> sequence = mScene.Make<KS::ActionSequence>();
    Handle<KS::FadeScreenAction> fade = KS::HandleCast<KS::FadeScreenAction>(sequence->AddAction('FDSC'));
    fade->SetFadeType(KS::FadeScreenAction::kFadeOut);
    fade->SetDuration(KS::ValueReference(1.0));
    fade->SetTargetColor({0.1f, 0.1f, 0.4f, 1.0f});
    fade->SetMask(MakeImage("Masks/Ramp.png", 8, 1, ramp));
    RunFrames(1, 0.25f);
    mScene.Root().Get<KS::ActionMonitor>()->RunAction(sequence, "Fade", Handle<GameObject>(), KS::kDebugTagTrigger);
    RunFrames(2, 0.25f);
    EXPECT_FALSE(sequence->IsIdle()) << "half way, the sequence still waits";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "fade_action_half_way.png")));
    RunFrames(2, 0.25f);
    EXPECT_TRUE(sequence->IsIdle());
}

} // namespace
