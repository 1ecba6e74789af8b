#include <gtest/gtest.h>

#include <string>

#include "../core/TempFolder.h"
#include "KSBuildPaths.h"
#include "PlayModeCHost.h"
#include "api/HostInterface.h"
#include "support/SceneScreenshotFixture.h"

// The sample's start scene played from the editor by a host written in C,
// its pictures against golden images: the editor's stage, the game paused,
// one step on, and the editor's stage again after Stop.
namespace {

class PlayModeScreenshotTest : public SceneScreenshotFixture {
protected:
    void SetUp() override
    {
        SceneScreenshotFixture::SetUp();
        sCurrent = this;
    }
    void TearDown() override
    {
        DisposePlayer();
        sCurrent = nullptr;
        SceneScreenshotFixture::TearDown();
    }

    static void Frame() { sCurrent->RunFrames(1); }

    static int Shot(const char* name)
    {
        const testing::AssertionResult matches =
            sCurrent->MatchesGolden(GoldenPath("screenshots", std::string("play-mode-") + name + ".png"));
        EXPECT_TRUE(matches) << name;
        return matches ? 1 : 0;
    }

    static inline PlayModeScreenshotTest* sCurrent = nullptr;
};

TEST_F(PlayModeScreenshotTest, AHostInCPlaysPausesStepsAndStopsTheOpenScene)
{
    ASSERT_TRUE(LoadScene(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp", "Start.sne"));
    WaitForAssetLoads();
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    // The game draws under its instance's render key.
    Renderer().SetImageSize(GetPlayerInstanceRenderKey(0), width, height);
    TempFolder data;
    ASSERT_TRUE(data.Valid());
    const std::string playCopy = data / "playerScene.sne";
    const char* failure = RunCPlaySession(playCopy.c_str(), &Frame, &Shot);
    EXPECT_EQ(failure, nullptr) << failure;
}

} // namespace
