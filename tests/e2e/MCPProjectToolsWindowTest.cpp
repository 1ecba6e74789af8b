/*
 * Checks that an agent's project settings, scene and play calls take effect in the running editor
 * and that the settings outlive it. The first editor receives the calls, shows them in its Project
 * Settings window and on the Stage, undoes the title, and plays the scene until its log fills. A
 * second editor then starts on the same project and home folder, and the agent reads the settings
 * back from it. The project folder is what links the two halves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "support/GoldenImage.h"

namespace {

using Json = McpAgent::Json;

// Clicks by fixed window positions and compares either the whole window or the settings window's
// part of it. A change of layout or window size means new positions as well as new goldens.
class MCPProjectToolsWindowTest : public McpWindowFixture {
protected:
    // File > Project Settings..., and its window under the menu bar as it first opens at 1280 by 720:
    // the pages in its sidebar, its close button.
    static constexpr int kFileMenuX = 20, kProjectSettingsX = 60, kProjectSettingsY = 167;
    // The sidebar's entries lie 35 pixels apart.
    static constexpr int kPageX = 70, kGeneralY = 75, kClocksY = 110, kControllerY = 145;
    static constexpr int kSettingsTop = 25, kSettingsWidth = 700, kSettingsHeight = 495;
    static constexpr int kSettingsCloseX = 682, kSettingsCloseY = 37;

    // The settings the agent reads back, parsed.
    static Json Settings(McpAgent& agent) { return Json::parse(agent.Text("get_project_settings"), nullptr, false); }

    // The whole window once settled, against a golden of the e2e folder.
    testing::AssertionResult Shows(Window window, const std::string& golden)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
        return GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/" + golden, pixels, width, height);
    }
    // The Project Settings window's page, once chosen in its sidebar and settled, against its golden.
    testing::AssertionResult PageShows(Window window, int pageY, const std::string& golden)
    {
        ClickSlowly(window, kPageX, pageY);
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
        std::vector<uint8_t> page;
        // Cuts the settings window out of the picture, row by row, at four bytes a pixel. At 1280
        // by 720 it takes rows 25 to 519 and 700 * 4 = 2800 bytes of each, starting at y * 5120; a
        // smaller picture ends the copy early.
        for (int y = kSettingsTop; y < kSettingsTop + kSettingsHeight && y < height; ++y) {
            const auto row = pixels.begin() + std::ptrdiff_t(y) * width * 4;
            page.insert(page.end(), row, row + std::min(width, kSettingsWidth) * 4);
        }
        // The size must agree with the rows copied above: a height of 720 gives 695, clamped to
        // 495, and a height of 20 gives -5, clamped to 0.
        return GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/" + golden, page, std::min(width, kSettingsWidth),
                                    std::clamp(height - kSettingsTop, 0, kSettingsHeight));
    }
};

} // namespace

TEST_F(MCPProjectToolsWindowTest, AnAgentSetsTheProjectUpAndTheFileKeepsItAcrossARestart)
{
    const std::filesystem::path project = McpSample("Tools");
    // Made before the editor starts, as save_scene later writes Scenes/Copy.sne into it.
    std::filesystem::create_directories(project / "Scenes");
    {
        // This block's scope ends the first editor and its agent before the second editor starts
        // on the same project.
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
        const Window window = WaitForEditorWindow();
        ASSERT_NE(window, 0u) << editor.Log();
        ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
        McpAgent agent(Url(), "http");
        ASSERT_TRUE(agent.Connected());

        const Json titled = Json::parse(agent.Text("set_project_settings", {{"title", "Agent Game"}}), nullptr, false);
        ASSERT_TRUE(titled.is_object()) << titled.dump();
        EXPECT_EQ(titled["title"], "Agent Game");
        const Json clocks = Json::parse(agent.Text("create_clock", {{"name", "Slow"}, {"timeScale", 0.5}}));
        // The new clock lands at index 1, as the project already has one at 0. Json keeps its keys
        // in order and compares them so, which makes the order index, name, timeScale part of the
        // check.
        EXPECT_EQ(clocks["clocks"][1], Json({{"index", 1}, {"name", "Slow"}, {"timeScale", 0.5}}));
        const Json button = Json::parse(agent.Text("create_virtual_button", {{"name", "Jump"}, {"keys", {"Space"}}}));
        EXPECT_EQ(button["keys"], Json({"Space"}));
        const Json gold = Json::parse(agent.Text("create_achievement", {{"name", "Gold"}}));
        // The reply names a variable built from the achievement's name with "Ach: " before it.
        EXPECT_EQ(gold["variable"], "Ach: Gold");
        const Json web = Json::parse(agent.Text("create_export_target", {{"type", "Web"}, {"name", "Browser"}}));
        EXPECT_EQ(web["type"], "Web");

        // The Project Settings window shows the agent's title, clock and button;
        // Edit > Undo takes the title back, as it would the user's (a scene opened
        // after it would start the history afresh).
        ChooseFromMenu(window, kFileMenuX, kProjectSettingsX, kProjectSettingsY);
        EXPECT_TRUE(PageShows(window, kClocksY, "mcp_project_clocks.png"));
        EXPECT_TRUE(PageShows(window, kControllerY, "mcp_project_controller.png"));
        EXPECT_TRUE(PageShows(window, kGeneralY, "mcp_project_general.png"));
        // One Ctrl+Z reaches the title although four create calls came after it, and the restarted
        // editor still has what they made. The agent is asked again until the old title shows.
        ASSERT_TRUE(Key("ctrl+z", [&] { return Settings(agent)["title"] == "Sample"; })) << editor.Log();
        EXPECT_TRUE(PageShows(window, kGeneralY, "mcp_project_general_undone.png"));
        // Closed here so that it does not cover the Stage in the next golden.
        Click(window, kSettingsCloseX, kSettingsCloseY);

        // The Stage shows the scene the agent opened at its next frame.
        EXPECT_EQ(agent.Text("open_scene", {{"filename", "Meadow.sne"}}), "OK");
        EXPECT_TRUE(WaitForTitle(window, "Kestrine - Meadow.sne")) << Title(window);
        EXPECT_TRUE(Shows(window, "mcp_project_meadow.png"));
        EXPECT_EQ(agent.Text("save_scene", {{"filename", "Scenes/Copy.sne"}}), "OK");
        EXPECT_TRUE(std::filesystem::is_regular_file(project / "Scenes" / "Copy.sne"));
        // Saving under a new name also moves the editor on to that file: the path and the window
        // title both follow.
        EXPECT_EQ(agent.Text("get_scene_path"), "Scenes/Copy.sne");
        EXPECT_TRUE(WaitForTitle(window, "Kestrine - Scenes/Copy.sne")) << Title(window);

        // The played game writes its Start lines to the debug log.
        ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
        // Asks for the log afresh at each call, since the lines arrive only while the game runs.
        const auto startLines = [&] {
            return Json::parse(agent.Text("get_log", {{"tags", {"Start"}}}), nullptr, false);
        };
        EXPECT_TRUE(WaitUntil([&] { return !startLines()["entries"].empty(); })) << startLines().dump();
        EXPECT_EQ(agent.Text("get_scene_path"), "Scenes/Copy.sne") << "the edited scene, not the play copy";
        EXPECT_EQ(agent.Text("play_stop"), "Play mode stopped.");
        // Read after the stop, so the entries must outlast play mode.
        const Json log = startLines();
        ASSERT_TRUE(log.is_object()) << log.dump();
        // The loop below would pass on an empty list without checking anything.
        ASSERT_FALSE(log["entries"].empty()) << log.dump();
        for (const Json& entry : log["entries"]) {
            EXPECT_EQ(entry["tag"], "Start") << entry.dump();
        }

        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }

    // No call above asks for the project to be saved, so whatever this editor reads was written by
    // the edits themselves or on the way out.
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    ASSERT_NE(WaitForEditorWindow(), 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    const Json settings = Settings(agent);
    // The undone title must be in the file too, not "Agent Game".
    EXPECT_EQ(settings["title"], "Sample");
    EXPECT_EQ(settings["clocks"][1]["name"], "Slow");
    EXPECT_EQ(settings["virtualButtons"][0]["name"], "Jump");
    EXPECT_EQ(settings["virtualButtons"][0]["keys"], Json({"Space"}));
    EXPECT_EQ(settings["achievements"][0]["name"], "Gold");
    // Looked for at the back, as a new target is added after those the project already has.
    EXPECT_EQ(settings["exportTargets"].back()["name"], "Browser");
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}
