/*
 * Runs the editor's scene capture as a separate process and judges it from outside, by exit
 * status, log text, pictures and settings files. Before each test the fixture trims a project copy
 * to two scenes and lets a short editor session write the settings, whose bytes become the
 * baseline. One test lets the capture finish, in a window and then without a display; the other
 * stops it early and expects a failing status. Both end by comparing the settings with the
 * baseline, so that earlier session has to finish first.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "McpWindowFixture.h"
#include "support/GoldenImage.h"

namespace {

// A file that can't be opened reads as an empty string, not an error, so callers can poll for a
// log that does not exist yet.
std::string Contents(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The scene-capture harness run as a developer runs it, on a copy of the
// sample whose top level holds two scenes and whose MCP server runs
// throughout, once in a window on the test's display and once with no
// display at all.
class ShakedownRunTest : public McpWindowFixture {
protected:
    void SetUp() override
    {
        McpWindowFixture::SetUp();
        mProject = McpSample("Two Scenes");
        // Only the top level is walked; scenes in subfolders stay. The two names kept here are the
        // ones the expected log lines and pictures rely on.
        for (const auto& entry : std::filesystem::directory_iterator(mProject)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".sne" && name != "End.sne" && name != "Meadow.sne") {
                std::filesystem::remove(entry.path());
            }
        }
        // The user's own settings, as an earlier session of the editor left them.
        EditorProcess earlier(std::string(), mHome,
                              {"--frames", "2", "--screenshot", (mHome / "earlier.png").string(), mProject.string()});
        // Waits up to about 60 s (600 tries of 100 ms) for the session to end by itself after its
        // two frames.
        for (int tries = 0; tries < 600 && !earlier.HasExited(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(earlier.Stop(), 0) << earlier.Log();
        mPreferences = Contents(mSettings / "kestrine.prefs");
        mLayout = Contents(mSettings / "layout.ini");
        // Without these checks a missing settings file would read as empty before and after, and
        // the later comparisons would pass while proving nothing.
        ASSERT_FALSE(mPreferences.empty());
        ASSERT_FALSE(mLayout.empty());
    }

    // The run's exit status once it ended by itself; -1 when it had to be stopped.
    int Run(const std::string& display, const std::filesystem::path& out, std::string& log)
    {
        EditorProcess editor(display, mHome,
                             {"--shakedown-test", mProject.string(), "--shakedown-out", out.string()});
        // Two scenes of ten seconds each, and the start and the loads under the sanitizers.
        bool answered = false;
        // At least 180 s of patience: 1800 sleeps of 100 ms, plus the time the server queries
        // take.
        for (int tries = 0; tries < 1800 && !editor.HasExited(); ++tries) {
            // Once the server has answered, the short circuit stops further queries.
            answered = answered || Answers();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(answered) << "the MCP server never answered during the run";
        // Has to be read before Stop(), after which an exit of its own could not be told from a
        // forced one.
        const bool ended = editor.HasExited();
        const int status = editor.Stop();
        log = editor.Log();
        return ended ? status : -1;
    }

    // The picture must be exactly 1280 x 720. The tolerance's second value is 921600 / 25 = 36864,
    // a twenty-fifth of its pixels.
    static testing::AssertionResult MatchesGolden(const std::filesystem::path& picture, const char* golden)
    {
        int width = 0, height = 0, channels = 0;
        // The final 4 forces four channels per pixel whatever the file holds, which the size
        // computed for the copy below depends on.
        stbi_uc* pixels = stbi_load(picture.c_str(), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            return testing::AssertionFailure() << picture << " is no image";
        }
        const std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
        stbi_image_free(pixels);
        if (width != 1280 || height != 720) {
            return testing::AssertionFailure() << picture << " is " << width << " x " << height;
        }
        // The game runs ten seconds of real frames: its moving parts stand a little apart between runs.
        return GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR "/e2e/golden/") + golden, rgba, width, height,
                                    GoldenImage::Tolerance{48, 1280 * 720 / 25});
    }

    std::filesystem::path mProject;
    // Initialised while the fixture is constructed, before SetUp() runs, so mHome must have its
    // value by then.
    std::filesystem::path mSettings{mHome / "config" / "Kestrine"};
    std::string mPreferences;
    std::string mLayout;
};

TEST_F(ShakedownRunTest, BothScenesAreCapturedInAWindowAndHeadlessAndTheUsersSettingsStayAsTheyWere)
{
    for (const std::string& display : {mDisplay.Name(), std::string()}) {
        SCOPED_TRACE(display.empty() ? "headless" : "window");
        // A folder for each mode keeps the headless pass from being satisfied by files of the
        // window pass.
        const std::filesystem::path out = mHome / (display.empty() ? "headless" : "window");
        std::filesystem::create_directories(out);
        std::string output;
        ASSERT_EQ(Run(display, out, output), 0) << output << Contents(out / "shakedown.log");
        const std::string log = Contents(out / "shakedown.log");
        const std::string root = mProject.string() + "/";
        // Each text is searched for anywhere in the log, so their order is not checked. Those
        // without a line end are followed by values that vary between runs.
        for (const std::string& line :
             {"[Shakedown] 2 scenes to capture; output: " + out.string() + "\n",
              "[Shakedown] Loading scene 1/2: " + root + "End.sne\n", "[Shakedown] Loading scene 2/2: " + root +
              "Meadow.sne\n", std::string("[Shakedown] SETTLING           -> CAPTURING          : "),
              std::string("[Shakedown]   frame time: "), std::string("[Shakedown]   frame time histogram: <12ms="),
              std::string("[Shakedown] Capture End: 1280 x 720 (4 channels)\n"),
              std::string("[Shakedown] Capture Meadow: 1280 x 720 (4 channels)\n"),
              std::string("[Shakedown] Complete: 2 scenes captured\n")}) {
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        }
        EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;
        EXPECT_TRUE(MatchesGolden(out / "End.png", "shakedown_end.png"));
        EXPECT_TRUE(MatchesGolden(out / "Meadow.png", "shakedown_meadow.png"));
        // Compared inside EXPECT_TRUE, so a failure prints the short message instead of both
        // files.
        EXPECT_TRUE(Contents(mSettings / "kestrine.prefs") == mPreferences) << "the preferences were written";
        EXPECT_TRUE(Contents(mSettings / "layout.ini") == mLayout) << "the layout was written";
    }
}

TEST_F(ShakedownRunTest, ARunQuitBeforeItsEndFailsAndLeavesTheSettingsAsTheyWere)
{
    const std::filesystem::path out = mHome / "quit";
    std::filesystem::create_directories(out);
    // In a window, as the desktop's quit reaches it.
    EditorProcess editor(mDisplay.Name(), mHome,
                         {"--shakedown-test", mProject.string(), "--shakedown-out", out.string()});
    // Waits up to about 60 s for the log to show the settling state, so the stop lands in a run
    // that is under way.
    for (int tries = 0; tries < 600 && Contents(out / "shakedown.log").find("-> SETTLING") == std::string::npos;
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The loop also ends on timeout; this tells the two apart before the editor is stopped.
    ASSERT_NE(Contents(out / "shakedown.log").find("-> SETTLING"), std::string::npos) << editor.Log();
    EXPECT_EQ(editor.Stop(), 1) << editor.Log();
    EXPECT_TRUE(Contents(mSettings / "kestrine.prefs") == mPreferences);
    EXPECT_TRUE(Contents(mSettings / "layout.ini") == mLayout);
}

} // namespace
