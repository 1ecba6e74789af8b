#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/SceneRenderer.h"
#include "support/GoldenImage.h"

// Draws a scene headless, as a host does, and reads back its image:
//
//   LoadScene(project, "Rooms/Hall.sne"), PlayScene(project, "Rooms/Hall.sne")
//   or UseRoot(root.Pool(), 64, 48);
//   RunFrames(3);
//   EXPECT_TRUE(MatchesGolden(GoldenPath("hall.png")));
//
// Frames run through the engine's host interface with a fixed delta; the
// render system draws the current root's render context into its image with
// the game look (cleared black). A test is skipped on a machine without
// headless OpenGL.
class SceneScreenshotFixture : public ::testing::Test {
public:
    static constexpr float kDelta = 1.0f / 60.0f;

protected:
    void SetUp() override;
    // Lets go of the root drawn and ends a loaded project's engine root.
    void TearDown() override;

    // Loads the project file, then the scene at a path relative to the
    // project's folder, both through the host interface; the image and the
    // window take the project's stage size. False when either does not load.
    bool LoadScene(const std::string& projectFile, const std::string& scene);
    // The same, but the scene plays as a game: in play-mode instance 0, a
    // player root (mode 2) beside the editor root, current until TearDown.
    // Its assets load before the call returns, so a fixed number of frames
    // gives a fixed picture. False when the project or the scene does not load.
    bool PlayScene(const std::string& projectFile, const std::string& scene);
    // PlayScene on the project's own start scene, as a host starts a game.
    bool PlayStartScene(const std::string& projectFile);
    // Draws a root the test built: its pool is made current (until TearDown)
    // and its window and image get width x height. Call it before the root's
    // scene asks for textures.
    void UseRoot(int32_t pool, int width, int height);

    // count frames of delta seconds each.
    void RunFrames(int count, float delta = kDelta);

    // The current root's image, RGBA8 with the top row first; empty when it
    // has none.
    std::vector<uint8_t> Image();
    // The size of the image Image() last read.
    int ImageWidth() const { return mWidth; }
    int ImageHeight() const { return mHeight; }
    // The pixel at (x, y), counted from the top left, as {r, g, b, a}.
    std::vector<int> Pixel(const std::vector<uint8_t>& image, int x, int y) const;

    // The golden file of this name under tests/<folder>/golden/.
    static std::string GoldenPath(const std::string& folder, const std::string& name);
    testing::AssertionResult MatchesGolden(const std::string& goldenPath,
                                           GoldenImage::Tolerance tolerance = GoldenImage::Tolerance());

    KS::SceneRenderer& Renderer() { return *mRenderer; }

private:
    // LoadProject, with the window at the project's stage size.
    bool LoadProjectAtStageSize(const std::string& projectFile);

    std::unique_ptr<KS::SceneRenderer> mRenderer;
    int32_t mPushedPool = -1;
    bool mLoadedProject = false;
    bool mPlaying = false;  // play-mode instance 0 runs
    int mWidth = 0;
    int mHeight = 0;
    int mStageWidth = 0;
    int mStageHeight = 0;
};
