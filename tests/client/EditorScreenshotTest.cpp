/*
 * Starts the editor as a separate process through the shell, lets it write a screenshot and
 * compares the decoded picture with a golden image. Settings, data, log and pictures lie in one
 * temporary folder per test, so runs within a test see what earlier runs saved, while tests do not
 * affect each other. Run has to return before Log or MatchesGolden reads what it left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "assets/ImageDecoder.h"
#include "core/TempFolder.h"
#include "support/GoldenImage.h"

namespace {

// kestrine-editor run headless on EGL, as scripts/run-editor.sh runs it
// without a display, with a settings folder of the test's own.
class EditorScreenshotTest : public ::testing::Test {
protected:
    // The run's exit status; its output goes to a log file beside the picture.
    int Run(const std::string& arguments)
    {
        // The arguments reach the shell as they are, so callers put quotes around their own paths.
        // The log is overwritten by each run and holds both output streams of the latest one.
        const std::string command = "env XDG_CONFIG_HOME='" + mFolder.string() + "/config' XDG_DATA_HOME='" +
                                    mFolder.string() + "/data' SDL_AUDIODRIVER=dummy '" KS_EDITOR_PROGRAM "' " +
                                    arguments + " > '" + mFolder.string() + "/run.log' 2>&1";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. An abnormal end becomes -1, which
        // matches neither the 0 nor the 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Log() const
    {
        std::ifstream file(mFolder / "run.log");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    testing::AssertionResult MatchesGolden(const std::string& shot, const char* golden)
    {
        std::ifstream file(shot, std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        KS::ImageDecoder::Result image = KS::ImageDecoder::Decode(bytes.data(), bytes.size());
        if (image.pixels == nullptr) {
            return testing::AssertionFailure() << shot << " is no image";
        }
        // Four bytes per pixel; the cast comes first so that the whole product is computed in
        // size_t. The pixels are copied because the decoder's buffer is freed before the
        // comparison.
        const std::vector<uint8_t> rgba(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
        std::free(image.pixels);
        return GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR "/client/golden/") + golden, rgba, image.width,
                                    image.height);
    }

    // Must stay above mFolder, which is initialised from its path.
    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
};

TEST_F(EditorScreenshotTest, TheSampleOpensInTheDefaultLayoutLightAndDark)
{
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        // The dark run must start with no settings left by the light one, so that both show the
        // default layout.
        std::filesystem::remove_all(mFolder / "config");
        const std::string shot = (mFolder / (std::string(theme) + ".png")).string();
        ASSERT_EQ(Run(std::string("--") + theme + " --screenshot '" + shot + "' '" KS_SAMPLE_PROJECT "'"), 0)
            << Log();
        EXPECT_TRUE(MatchesGolden(shot, (std::string("editor_sample_") + theme + ".png").c_str()));
    }
}

TEST_F(EditorScreenshotTest, WithoutAProjectTheOverlayOffersOneAndTheNextStartReopensTheLast)
{
    const std::string shot = (mFolder / "none.png").string();
    ASSERT_EQ(Run("--light --screenshot '" + shot + "'"), 0) << Log();
    EXPECT_TRUE(MatchesGolden(shot, "editor_no_project.png"));
    // Opened once, the sample comes back by itself.
    ASSERT_EQ(Run("--light --frames 2 --screenshot '" + shot + "' '" KS_SAMPLE_PROJECT "'"), 0) << Log();
    // No project is named here, so a match with the sample's golden picture shows that the editor
    // remembered it from the run before.
    ASSERT_EQ(Run("--light --screenshot '" + shot + "'"), 0) << Log();
    EXPECT_TRUE(MatchesGolden(shot, "editor_sample_light.png"));
}

// The picture is still drawn, and the run fails, as kestrine-run's does.
TEST_F(EditorScreenshotTest, AFolderThatHoldsNoProjectOpensNoneWithOneLineAndFails)
{
    const std::string shot = (mFolder / "bad.png").string();
    ASSERT_EQ(Run("--light --screenshot '" + shot + "' '" KS_TEST_SOURCE_DIR "'"), 1) << Log();
    EXPECT_NE(Log().find("Unable to load project: " KS_TEST_SOURCE_DIR), std::string::npos) << Log();
    EXPECT_TRUE(MatchesGolden(shot, "editor_no_project.png"));
}

} // namespace
