#include <gtest/gtest.h>

#include <string>

#include "components/InteractionScene.h"
#include "components/TextComponent.h"
#include "data/TextDatabaseManager.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using TextSceneScreenshotTest = SceneScreenshotFixture;

// The sample's text scene played as a player plays it: the passage from the
// text database types out, a click shows the rest of the page with the arrow,
// the next click turns to the second page, which types out afresh.
TEST_F(TextSceneScreenshotTest, ThePassageTypesOutAndAClickFinishesThenTurnsThePage)
{
    const std::string folder = std::string(KS_TEST_SOURCE_DIR) + "/../examples/Sample/";
    InteractionScene scene(KS::AppRoot::kModePlayer, kWidth, kHeight, folder);
    // The player's root reads the sample's "Text Database.txt".
    scene.Add<KS::TextDatabaseManager>();
    UseRoot(scene.Pool(), kWidth, kHeight);
    ASSERT_TRUE(scene.LoadSceneFile(folder + "Text.sne"));
    Handle<GameObject> passage = scene.Find("Passage");
    Handle<GameObject> arrow = scene.Find("Next Arrow");
    ASSERT_TRUE(passage.Valid() && arrow.Valid());
    Handle<KS::TextComponent> box = passage->GetComponent<KS::TextComponent>();
    ASSERT_TRUE(box.Valid());
    // The font loads in the background; typing starts once it is there.
    for (int frame = 0; frame < 600 && box->GetRevealedCount() == 0; ++frame) {
        RunFrames(1);
    }
    ASSERT_GT(box->GetRevealedCount(), 0);
    EXPECT_EQ(box->GetText().rfind("The lamp by the window", 0), 0u) << box->GetText();
    EXPECT_EQ(box->GetPageCount(), 2);
    EXPECT_TRUE(box->GetKeySound().Valid());

    // Typing by the clock: a few characters more after a while, the page not done.
    const int early = box->GetRevealedCount();
    RunFrames(30);
    EXPECT_GT(box->GetRevealedCount(), early);
    EXPECT_FALSE(box->CurrentPageComplete());
    EXPECT_FALSE(arrow->GetEnabledFlag());

    // The first click shows the rest of the page and the arrow.
    scene.MoveTo(passage->GetPosition());
    RunFrames(1);
    scene.Press();
    RunFrames(1);
    scene.Release();
    RunFrames(1);
    EXPECT_TRUE(box->CurrentPageComplete());
    EXPECT_EQ(box->GetCurrentPage(), 0);
    EXPECT_TRUE(arrow->GetEnabledFlag());
    const int wholePage = box->GetRevealedCount();

    // The second turns the page, which types from its start.
    scene.Press();
    RunFrames(1);
    scene.Release();
    RunFrames(1);
    EXPECT_EQ(box->GetCurrentPage(), 1);
    EXPECT_FALSE(arrow->GetEnabledFlag());
    EXPECT_LT(box->GetRevealedCount(), wholePage);
    RunFrames(20);
    EXPECT_FALSE(box->CurrentPageComplete());
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "text_scene.png")));
}

} // namespace
