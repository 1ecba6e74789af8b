#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "McpAgent.h"
#include "McpWindowFixture.h"

namespace {

using namespace std::chrono_literals;
using Json = McpAgent::Json;

using MCPProjectToolsWindowTest = McpWindowFixture;

// The settings the agent reads back, parsed.
Json Settings(McpAgent& agent)
{
    return Json::parse(agent.Text("get_project_settings"), nullptr, false);
}

} // namespace

TEST_F(MCPProjectToolsWindowTest, AnAgentSetsTheProjectUpAndTheFileKeepsItAcrossARestart)
{
    const std::filesystem::path project = McpSample("Tools");
    std::filesystem::create_directories(project / "Scenes");
    {
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
        const Window window = WaitForEditorWindow();
        ASSERT_NE(window, 0u) << editor.Log();
        ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
        McpAgent agent(Url(), "http");
        ASSERT_TRUE(agent.Connected());

        const Json titled = Json::parse(agent.Text("set_project_settings", {{"title", "Agent Game"}}), nullptr, false);
        ASSERT_TRUE(titled.is_object()) << titled.dump();
        EXPECT_EQ(titled["title"], "Agent Game");
        // Edit > Undo takes the agent's title back, as it would the user's.
        ASSERT_TRUE(Key("ctrl+z", [&] { return Settings(agent)["title"] == "Sample"; })) << editor.Log();

        const Json clocks = Json::parse(agent.Text("create_clock", {{"name", "Slow"}, {"timeScale", 0.5}}));
        EXPECT_EQ(clocks["clocks"][1], Json({{"index", 1}, {"name", "Slow"}, {"timeScale", 0.5}}));
        const Json button = Json::parse(agent.Text("create_virtual_button", {{"name", "Jump"}, {"keys", {"Space"}}}));
        EXPECT_EQ(button["keys"], Json({"Space"}));
        const Json gold = Json::parse(agent.Text("create_achievement", {{"name", "Gold"}}));
        EXPECT_EQ(gold["variable"], "Ach: Gold");
        const Json web = Json::parse(agent.Text("create_export_target", {{"type", "Web"}, {"name", "Browser"}}));
        EXPECT_EQ(web["type"], "Web");

        EXPECT_EQ(agent.Text("open_scene", {{"filename", "Meadow.sne"}}), "OK");
        EXPECT_TRUE(WaitForTitle(window, "Kestrine - Meadow.sne")) << Title(window);
        EXPECT_EQ(agent.Text("save_scene", {{"filename", "Scenes/Copy.sne"}}), "OK");
        EXPECT_TRUE(std::filesystem::is_regular_file(project / "Scenes" / "Copy.sne"));
        EXPECT_EQ(agent.Text("get_scene_path"), "Scenes/Copy.sne");
        EXPECT_TRUE(WaitForTitle(window, "Kestrine - Scenes/Copy.sne")) << Title(window);

        ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(agent.Text("get_scene_path"), "Scenes/Copy.sne") << "the edited scene, not the play copy";
        EXPECT_EQ(agent.Text("play_stop"), "Play mode stopped.");
        const Json log = Json::parse(agent.Text("get_log"), nullptr, false);
        ASSERT_TRUE(log.is_object());
        EXPECT_TRUE(log["entries"].is_array());
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }

    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    ASSERT_NE(WaitForEditorWindow(), 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    const Json settings = Settings(agent);
    EXPECT_EQ(settings["title"], "Sample");
    EXPECT_EQ(settings["clocks"][1]["name"], "Slow");
    EXPECT_EQ(settings["virtualButtons"][0]["name"], "Jump");
    EXPECT_EQ(settings["virtualButtons"][0]["keys"], Json({"Space"}));
    EXPECT_EQ(settings["achievements"][0]["name"], "Gold");
    EXPECT_EQ(settings["exportTargets"].back()["name"], "Browser");
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}
