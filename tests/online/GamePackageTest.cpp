/*
 * Exports the sample project to a package, loads that package as a game in play slot 0 and checks
 * it beside the editor root that made it. One test plays it with a headless renderer, clicking
 * through from the first scene to the second. The other feeds the loader inputs it must refuse and
 * checks that no game root is left behind. Both rely on ExportFixture for the editor root, and the
 * game is disposed before that root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ExportFixture.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"
#include "input/CameraManager.h"
#include "input/InputCodes.h"
#include "project/Project.h"
#include "render/SceneRenderer.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace {

// The sample's stage is 1024 x 768 with its origin at the centre.
constexpr KS::Vector2 kHalfStage{512.0f, 384.0f};
// Bounds the wait for a scene change: at the fixture's delta of 1/60 second, 600 frames are ten
// seconds of game time.
constexpr int kMaxWaitFrames = 600;

// The sample exported as a package, then played from the package alone as a
// standalone game plays it: its own root in play slot 0, the current root.
class GamePackageTest : public ExportFixture {
protected:
    // The player instance and then the renderer go first, while the engine still exists, since the
    // base TearDown disposes it. This also runs after a skipped or failed test, and when the test
    // has disposed slot 0 itself.
    void TearDown() override
    {
        DisposePlayerInstance(0);
        mRenderer.reset();
        ExportFixture::TearDown();
    }

    // Frames drawn as the player draws them: what the pointer hits is what was drawn.
    void Draw(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            mRenderer != nullptr ? mRenderer->RunFrame() : RunFrame();
        }
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. The path is
    // returned even when the export did not finish, so a later LoadGamePackage is what shows
    // whether the package is usable.
    std::string ExportSample()
    {
        const std::string package = (mFolder / "data.kpk");
        EXPECT_TRUE(Export(package, AddTarget(KS::ExportPackageList::kWeb)));
        return package;
    }

    // Looked up anew on each call, so the result turns invalid once slot 0 is disposed.
    static KS::Handle<KS::AppRoot> Game() { return KS::AppRoot::GetInstance(KS::GetPlayerPool(0)); }
    static std::string CurrentScene()
    {
        const KS::Handle<KS::SceneAsset> asset = Game()->Get<KS::SceneManager>()->GetCurrentSceneAsset();
        return asset.Valid() && asset->GetPath() != nullptr ? asset->GetPath() : "";
    }
    // A click at stage points, as a host gives it, a frame after each event.
    void Click(const KS::Vector2& stage)
    {
        // Stage points count from a corner while the camera takes them from the centre: (512, 240)
        // becomes (0, -144).
        const KS::Vector2 window = Game()->Get<KS::CameraManager>()->StageSpaceToWindowSpace(stage - kHalfStage);
        MouseMovedEvent(window.x, window.y, window.x, window.y);
        Draw(1);
        MouseDownEvent(window.x, window.y, KS::kMouseLeft);
        Draw(1);
        MouseUpEvent(window.x, window.y, false, KS::kMouseLeft);
        Draw(1);
    }

    std::unique_ptr<KS::SceneRenderer> mRenderer;
};

// The loading checks come before the renderer is made, so they still count on a machine without
// OpenGL, where the rest is skipped. The start scene is read from the editor's project first, to
// compare with what the package reports.
TEST_F(GamePackageTest, TheExportedSamplePlaysFromItsPackageToTheSecondScene)
{
    const std::string package = ExportSample();
    const std::string start = mRoot->Get<KS::Project>()->GetStartScenePath();
    ASSERT_TRUE(LoadGamePackage(package.c_str()));
    KS::Handle<KS::AppRoot> game = Game();
    ASSERT_TRUE(game.Valid());
    EXPECT_TRUE(KS::GetAppRoot().Equal(game)) << "the game is the current root";
    EXPECT_EQ(game->GetMode(), KS::AppRoot::kModePlayer);
    EXPECT_TRUE(KS::GetEditorRoot(false).Equal(mRoot)) << "an editor root beside it is left alone";
    ProjectInfo info{};
    ASSERT_NE(GetProjectInfo(&info), nullptr);
    EXPECT_STREQ(info.firstScene, start.c_str());

    std::string error;
    mRenderer = KS::SceneRenderer::CreateHeadless(1024, 768, error);
    if (mRenderer == nullptr) {
        GTEST_SKIP() << "no headless OpenGL here: " << error;
    }
    SetWindowSize(1024, 768);
    StartPlayerInstance(0, info.firstScene);
    WaitForAssetLoads();
    EXPECT_EQ(CurrentScene(), "Title.sne");
    EXPECT_GT(GetCurrentSceneObjectCount(), 0);
    mRenderer->SetImageSize(GetRenderContextID(), 1024, 768);
    mRenderer->SetShownContext(GetRenderContextID());
    Draw(2);
    EXPECT_EQ(GetFailedAssetLoadCount(), 0) << "every asset, the engine's font among them, is in the package";

    // The sample's own first step: Start fades out to the meadow.
    Click({512.0f, 240.0f});
    // Ends as soon as the scene changes; if the frames run out, the check after it fails instead
    // of the test hanging.
    for (int frame = 0; frame < kMaxWaitFrames && CurrentScene() != "Meadow.sne"; ++frame) {
        Draw(1);
    }
    EXPECT_EQ(CurrentScene(), "Meadow.sne");

    // The test's own handle is released first, so it does not hold on to the root being disposed.
    game.Clear();
    DisposePlayerInstance(0);
    EXPECT_FALSE(Game().Valid());
    EXPECT_TRUE(KS::GetAppRoot().Equal(mRoot)) << "the editor root is current again";
}

TEST_F(GamePackageTest, WhatIsNoPlayablePackageLeavesNoGame)
{
    const std::string package = ExportSample();
    const std::string text = (mFolder / "text.kpk");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens it.
    std::ofstream(text) << "not a tar";
    // A package without its project file.
    const std::string scenesOnly = (mFolder / "scenes.kpk");
    {
        KS::Handle<KS::PackageStorage> writer(KS::ObjectTracker::GetInstance()->CreateObject<KS::PackageStorage>(0));
        const uint8_t bytes[] = {1, 2, 3};
        ASSERT_TRUE(writer->SetOutputPackage(scenesOnly.c_str()));
        ASSERT_TRUE(writer->Save("Title.sne", bytes, sizeof(bytes)));
        ASSERT_TRUE(writer->CommitToDisk());
    }
    // Four refusals: a null path, which the empty string stands for, a file that does not exist, a
    // file that is no archive, and a package holding a scene but no project file.
    for (const std::string& path : {std::string(), (mFolder / "missing.kpk"), text, scenesOnly}) {
        EXPECT_FALSE(LoadGamePackage(path.empty() ? nullptr : path.c_str())) << path;
        EXPECT_FALSE(Game().Valid()) << path;
        EXPECT_TRUE(KS::GetAppRoot().Equal(mRoot)) << path;
    }

    // A good package still loads after the refusals, so they left the slot free. The second load
    // is refused without disturbing the running game, which TearDown then disposes.
    ASSERT_TRUE(LoadGamePackage(package.c_str()));
    EXPECT_FALSE(LoadGamePackage(package.c_str())) << "one game at a time";
    EXPECT_TRUE(Game().Valid());
}

} // namespace
