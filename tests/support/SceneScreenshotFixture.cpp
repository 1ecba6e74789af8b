/*
 * Runs a scene through the engine's host interface on a headless renderer and reads the drawn
 * pixels back for comparison. SetUp makes the renderer; a load, play or UseRoot call then picks
 * the root and sizes both window and image, RunFrames draws, and Image copies the result out.
 * Pixel and MatchesGolden work with the width and height that the last Image call stored. The
 * flags set on the way tell TearDown what to undo.
 */
#include "support/SceneScreenshotFixture.h"

#include <filesystem>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "scene/SceneManager.h"

namespace {

// Until a scene names its size.
constexpr int kFirstSize = 64;

} // namespace

void SceneScreenshotFixture::SetUp()
{
    std::string error;
    mRenderer = KS::SceneRenderer::CreateHeadless(kFirstSize, kFirstSize, error);
    if (mRenderer == nullptr) {
        GTEST_SKIP() << "no headless OpenGL here: " << error;
    }
}

void SceneScreenshotFixture::TearDown()
{
    // The pushed pool goes first, then the player instance, then the engine; the renderer, made
    // before them all, goes last.
    if (mPushedPool >= 0) {
        KS::PopCurrentPool();
        mPushedPool = -1;
    }
    if (mPlaying) {
        DisposePlayerInstance(0);
        mPlaying = false;
    }
    if (mLoadedProject) {
        DisposeEngine();
        mLoadedProject = false;
    }
    mRenderer.reset();
}

bool SceneScreenshotFixture::LoadProjectAtStageSize(const std::string& projectFile)
{
    // Set before the load is tried, so that TearDown disposes of the engine even when LoadProject
    // fails.
    mLoadedProject = true;
    if (!LoadProject(projectFile.c_str())) {
        return false;
    }
    GetViewportSize(&mStageWidth, &mStageHeight);
    SetWindowSize(mStageWidth, mStageHeight);
    return true;
}

bool SceneScreenshotFixture::LoadScene(const std::string& projectFile, const std::string& scene)
{
    if (!LoadProjectAtStageSize(projectFile)) {
        return false;
    }
    mRenderer->SetImageSize(GetRenderContextID(), mStageWidth, mStageHeight);
    std::filesystem::path path = std::filesystem::path(projectFile).parent_path() / scene;
    // The leading :: picks the host interface's function; without it the name finds this
    // two-argument member and does not compile.
    return ::LoadScene(path.c_str());
}

bool SceneScreenshotFixture::PlayScene(const std::string& projectFile, const std::string& scene)
{
    if (!LoadProjectAtStageSize(projectFile)) {
        return false;
    }
    KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(false);
    // Built before it starts, so that it and the editor load their assets at once.
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    if (!editor.Valid() || !game.Valid()) {
        return false;
    }
    mPlaying = true;
    for (const KS::Handle<KS::AppRoot>& root : {editor, game}) {
        root->Get<KS::AssetDatabase>()->SetSynchronous(true);
    }
    std::filesystem::path path = std::filesystem::path(projectFile).parent_path() / scene;
    StartPlayerInstance(0, path.c_str());
    // The context id is asked for after the start, when the player root is current, so the size
    // goes to the game's image and not the editor's.
    mRenderer->SetImageSize(GetRenderContextID(), mStageWidth, mStageHeight);
    return game->Get<KS::SceneManager>()->GetCurrentScene().Valid();
}

bool SceneScreenshotFixture::PlayStartScene(const std::string& projectFile)
{
    if (!LoadProjectAtStageSize(projectFile)) {
        return false;
    }
    ProjectInfo info{};
    // Null is ruled out before the text is read, since a std::string cannot be built from a null
    // pointer.
    if (GetProjectInfo(&info) == nullptr || info.firstScene == nullptr || info.firstScene[0] == '\0') {
        return false;
    }
    // The project loads again in PlayScene, which frees the text.
    const std::string firstScene = info.firstScene;
    return PlayScene(projectFile, firstScene);
}

void SceneScreenshotFixture::UseRoot(int32_t pool, int width, int height)
{
    // At most one pool stays pushed by the fixture, so a second call swaps it and TearDown needs a
    // single pop.
    if (mPushedPool >= 0) {
        KS::PopCurrentPool();
    }
    KS::PushCurrentPool(pool);
    mPushedPool = pool;
    SetWindowSize(width, height);
    mRenderer->SetImageSize(pool, width, height);
}

void SceneScreenshotFixture::RunFrames(int count, float delta)
{
    SetFixedDelta(delta);
    mRenderer->SetShownContext(GetRenderContextID());
    for (int frame = 0; frame < count; ++frame) {
        mRenderer->RunFrame();
    }
}

std::vector<uint8_t> SceneScreenshotFixture::Image()
{
    std::vector<uint8_t> rgba;
    // Zeroed so that the size of an earlier image is not carried into this read.
    mWidth = 0;
    mHeight = 0;
    if (!mRenderer->ReadImage(GetRenderContextID(), rgba, mWidth, mHeight)) {
        rgba.clear();
    }
    return rgba;
}

std::vector<int> SceneScreenshotFixture::Pixel(const std::vector<uint8_t>& image, int x, int y) const
{
    // Four bytes a pixel, row after row: with mWidth 64, pixel (2, 1) starts at (1 * 64 + 2) * 4 =
    // 264. A negative coordinate wraps to a huge offset here, but the test below turns it away
    // before anything is read. A y past the last row is caught by the image's size.
    size_t at = (size_t(y) * size_t(mWidth) + size_t(x)) * 4;
    if (x < 0 || y < 0 || x >= mWidth || at + 4 > image.size()) {
        return {};
    }
    return {image[at], image[at + 1], image[at + 2], image[at + 3]};
}

std::string SceneScreenshotFixture::GoldenPath(const std::string& folder, const std::string& name)
{
    return std::string(KS_TEST_SOURCE_DIR) + "/" + folder + "/golden/" + name;
}

testing::AssertionResult SceneScreenshotFixture::MatchesGolden(const std::string& goldenPath,
                                                              GoldenImage::Tolerance tolerance)
{
    std::vector<uint8_t> image = Image();
    if (image.empty()) {
        return testing::AssertionFailure() << "the current root has no image";
    }
    return GoldenImage::Matches(goldenPath, image, mWidth, mHeight, tolerance);
}
