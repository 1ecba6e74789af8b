#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "NodeProcess.h"
#include "support/GoldenImage.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr const char* kConformance = KS_MCP_NPM_DIR "/node_modules/@modelcontextprotocol/conformance/dist/index.js";
constexpr const char* kMeadowGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_agent_meadow.png";
// The title's Start button in stage points, where the sample's story test clicks it.
constexpr double kStartX = 0.0, kStartY = -144.0;

class MCPAgentWindowTest : public McpWindowFixture {
protected:
    // Paused, the Stage holds still: true once it shows the meadow, resuming between looks.
    bool ShowsTheMeadow(Window window, McpAgent& agent)
    {
        for (int look = 0; look < 10; ++look) {
            EXPECT_EQ(agent.Text("play_pause"), "Player paused.");
            int width = 0, height = 0;
            const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
            if (GoldenImage::Matches(kMeadowGolden, pixels, width, height)) {
                return true;
            }
            EXPECT_EQ(agent.Text("play_resume"), "Player resumed.");
            std::this_thread::sleep_for(1s);
        }
        return false;
    }
};

} // namespace

TEST_F(MCPAgentWindowTest, AnAgentOnEitherTransportPlaysTheTitleIntoTheMeadowAndReadsTheProject)
{
    const std::filesystem::path project = McpSample("Agent");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+o", shown); }, "Title.sne");
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne")) << Title(window);

    for (const auto& [transport, url] : {std::pair<const char*, std::string>{"http", Url()},
                                         std::pair<const char*, std::string>{"sse", Base() + "/sse"}}) {
        SCOPED_TRACE(transport);
        McpAgent agent(url, transport);
        ASSERT_TRUE(agent.Connected());
        const Json listed = agent.Ask({{"op", "list"}});
        ASSERT_EQ(listed["tools"].size(), 75u) << listed.dump();
        std::vector<std::string> names;
        for (const Json& tool : listed["tools"]) {
            names.push_back(tool["name"]);
        }
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        EXPECT_EQ(names.front(), "add_actions");
        EXPECT_EQ(names.back(), "update_virtual_button");

        ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
        // The title fades in before its button takes a click.
        std::this_thread::sleep_for(2s);
        EXPECT_EQ(agent.Text("submit_input", {{"type", "mouse"}, {"action", "tap"}, {"x", kStartX}, {"y", kStartY}}),
                  "OK");
        std::this_thread::sleep_for(3s);
        EXPECT_TRUE(ShowsTheMeadow(window, agent)) << "the Stage never showed the meadow";
        EXPECT_EQ(agent.Text("play_step"), "Advanced one frame.");
        EXPECT_EQ(agent.Text("get_play_state"), R"({"inPlayMode":true,"paused":true})");
        EXPECT_EQ(agent.Text("play_stop"), "Play mode stopped.");
        EXPECT_EQ(agent.Text("get_play_state"), R"({"inPlayMode":false,"paused":false})");

        const Json talk = agent.Ask({{"op", "read"}, {"uri", "file://Talk.txt"}});
        ASSERT_TRUE(talk.contains("contents")) << talk.dump();
        EXPECT_EQ(talk["contents"][0]["mimeType"], "text/plain");
        EXPECT_FALSE(talk["contents"][0].value("text", "").empty());

        const Json standIn = agent.Call("open_scene", {{"filename", "Meadow.sne"}});
        EXPECT_EQ(standIn.value("isError", false), true);
        EXPECT_EQ(standIn["content"][0]["text"].get<std::string>().rfind("UNSUPPORTED: open_scene is not built yet.", 0),
                  0u);
    }

    // The quit question open, a call is still answered; Cancel keeps the editor.
    McpAgent waiting(Base() + "/sse", "sse");
    ASSERT_TRUE(waiting.Connected());
    ChooseFromMenu(window, kCreateMenuX, kEmptyObjectX, kEmptyObjectY);
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne *")) << Title(window);
    const std::vector<uint8_t> calm = AskWithKeys(window, "ctrl+q");
    EXPECT_EQ(waiting.Text("get_play_state"), R"({"inPlayMode":false,"paused":false})");
    Click(window, kCancelX, kAlertButtonY);
    ASSERT_TRUE(WaitForPatch(window, kAlertProbeX, kAlertProbeY, calm)) << "the Alert stayed";
    EXPECT_FALSE(editor.HasExited());
    // Undone, nothing is left to ask about when the desktop ends the editor.
    ASSERT_TRUE(Key("ctrl+z", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);

    // An open event stream does not hold SIGTERM up.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "SIGTERM took " << seconds << " s";
}

TEST_F(MCPAgentWindowTest, TheConformanceSuiteListsTheEditorsToolsAndResources)
{
    const std::filesystem::path project = McpSample("Conformance");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    ASSERT_NE(WaitForEditorWindow(), 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    const std::string results = (mHome / "conformance").string();
    for (const char* scenario : {"tools-list", "resources-list"}) {
        SCOPED_TRACE(scenario);
        NodeProcess suite({kConformance, "server", "--url", Url(), "--scenario", scenario, "--output-dir",
                           results});
        suite.CloseInput();
        EXPECT_EQ(suite.Wait(), 0) << suite.Output();
    }
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}
