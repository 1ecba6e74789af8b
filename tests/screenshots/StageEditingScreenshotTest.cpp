/*
 * Edits a small stage through the C host interface and checks the picture before, after, and once
 * all is undone. The test builds a project folder with one image card and hands the object's id
 * and position to RunCStageSession, which sends the mouse and tool commands. The card's layout,
 * the stage size and the session's mouse positions depend on each other, so they have to change
 * together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "KSBuildPaths.h"
#include "StageHostCTest.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "editor/UndoChangeImageBits.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::Handle;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kSide = 64;

class StageEditingScreenshotTest : public SceneScreenshotFixture {};

// A 64 x 64 card: a magenta backdrop around a pale square with a dark bar.
Handle<KS::ImageAsset> MakeCard(KS::AssetDatabase& assets, const char* path)
{
    Handle<KS::ImageAsset> image = assets.CreateAsset<KS::ImageAsset>(path);
    uint8_t* pixels = new uint8_t[kSide * kSide * 4];
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The square covers pixels 12 to 51, leaving a backdrop border 12 wide. The session's
            // mask click is 28 units left of and above the card's centre, 32 - 28 = 4 in from each
            // edge, so it lands on magenta.
            const bool square = x >= 12 && x < 52 && y >= 12 && y < 52;
            const bool bar = square && y >= 28 && y < 36;
            const uint8_t colour[4] = {uint8_t(bar ? 40 : square ? 230 : 200), uint8_t(bar ? 40 : square ? 220 : 30),
                                       uint8_t(bar ? 90 : square ? 180 : 200), 255};
            std::memcpy(pixels + (y * kSide + x) * 4, colour, 4);
        }
    }
    image->SetRawData(pixels, kSide, kSide, 4);
    return image;
}

TEST_F(StageEditingScreenshotTest, ACHostDrawsATextBoxDragsAnImageAndMasksItsBackdropAndUndoesAll)
{
    EditorTestRoot root;
    KS::Project& project = *root.Root().Get<KS::Project>();
    project.mStageWidth = kWidth;
    project.mStageHeight = kHeight;
    project.mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
    // The stage size and origin are plain fields, so the sync has to come after they are set.
    project.SyncViewportToDevice();
    ASSERT_TRUE(root.SelectEmptyScene());
    // The process id keeps test processes that run side by side out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ks-stage-host-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Images");
    KS::AssetDatabase& assets = *root.Root().Get<KS::AssetDatabase>();
    assets.mRootFolder = folder.string() + "/";
    Handle<KS::ImageAsset> card = MakeCard(assets, "Images/card.png");
    ASSERT_TRUE(KS::UndoChangeImageBits::SavePNG(card, "Images/card.png"));
    Handle<KS::GameObject> object = root.AddObject("Card", 220, 100);
    object->AddComponent<KS::RenderImageComponent>()->SetImage(card);
    KS::Region bounds;
    // Half of kSide each way: at (220, 100) the card spans x 188 to 252 and y 68 to 132.
    bounds.points = {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};
    object->SetBounds(bounds);
    UseRoot(root.Pool(), kWidth, kHeight);
    root.Root().Get<KS::CameraManager>()->ResetPan();
    RunFrames(2);
    const std::vector<uint8_t> first = Image();
    ASSERT_FALSE(first.empty());

    // The position must be the one given to AddObject, since the session expects the drag to end
    // exactly 40 right and 10 down, at (260, 90).
    const char* failure = RunCStageSession(object->GetUniqueID(), 220, 100, KS_INTERNAL_ASSET_DIR);
    ASSERT_EQ(failure, nullptr) << failure;
    RunFrames(2);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "stage_edited.png")));
    EXPECT_TRUE(std::filesystem::exists(folder / "Images/card_transparentMask.png"));

    // Runs until no step is left, so the count of steps the session made does not matter here.
    while (GetLastUndoOperation() != nullptr) {
        Undo();
    }
    RunFrames(2);
    EXPECT_TRUE(Image() == first) << "undone all the way, the stage looks as it first did";
    std::filesystem::remove_all(folder);
}

} // namespace
