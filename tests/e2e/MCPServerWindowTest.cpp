/*
 * Checks how the editor's MCP server behaves towards sessions, focus and its port. Processor time
 * tells whether the editor is drawing: an open session must keep it busy behind another window,
 * and the session's end must let it rest. The second test closes and opens the port with the
 * settings page's toggle, then starts a rival editor on the same port while a client stays
 * connected to the first. The clients are Node scripts spoken to a line at a time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "McpWindowFixture.h"
#include "NodeProcess.h"

namespace {

using namespace std::chrono_literals;

// Run with the server's address, the script prints one line of JSON about the server once
// connected, and answers "end" with "ended".
constexpr const char* kSessionScript = KS_MCP_NPM_DIR "/mcp_session.mjs";
// Where File > Project Settings... is, the MCP Server page's entry in the window's sidebar as it
// first opens, and the page's toggle.
constexpr int kFileMenuX = 20, kProjectSettingsTop = 167;
constexpr int kMCPPageX = 85, kMCPPageY = 249;
constexpr int kToggleX = 412, kToggleY = 79;
// Seconds of processor time in 3 s that a resting editor stays under: a tenth of a core.
constexpr double kRestingCpu = 0.3;

class MCPServerWindowTest : public McpWindowFixture {
protected:
    // The pauses give the window and then the page time to appear; a click sent too early would
    // miss its target.
    void OpenProjectSettings(Window window)
    {
        ChooseFromMenu(window, kFileMenuX, 60, kProjectSettingsTop);
        std::this_thread::sleep_for(1s);
        ClickSlowly(window, kMCPPageX, kMCPPageY);
        std::this_thread::sleep_for(1s);
    }

    // The page's line under the toggle drawn in the error colour (0.933, 0, 0).
    bool ShowsErrorLine(Window window)
    {
        // Takes the picture as it is, without waiting for it to settle, so a caller expecting the
        // line has to poll.
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = Capture(window, width, height);
        // Searches rows 89 to 118 and columns 70 to 419, cut short at the picture's edge.
        for (int y = kToggleY + 10; y < kToggleY + 40 && y < height; ++y) {
            for (int x = 70; x < 420 && x < width; ++x) {
                const uint8_t* pixel = &pixels[(size_t(y) * width + x) * 4];
                // The error colour's red is 0.933 * 255, about 238, with no green or blue. The
                // loose limits also accept blended glyph edges, while white and grey fail on green
                // and blue. One such pixel is enough.
                if (pixel[0] > 180 && pixel[1] < 80 && pixel[2] < 80) {
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

TEST_F(MCPServerWindowTest, AnAgentsSessionKeepsTheEditorDrawingBehindAnotherClientUntilItEnds)
{
    const std::filesystem::path project = McpSample("Agent");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    ASSERT_NE(WaitForEditorWindow(), 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();

    NodeProcess agent({kSessionScript, Url()});
    const std::string identity = agent.Line();
    ASSERT_FALSE(identity.empty()) << "the SDK client did not connect";
    const nlohmann::ordered_json answered = nlohmann::ordered_json::parse(identity);
    // The SDK's reading of the reply keeps its own key order.
    EXPECT_EQ(nlohmann::json(answered["serverInfo"]), nlohmann::json::parse(R"({"name":"Kestrine MCP Server","version":"1.0.0"})"));
    // nlohmann::json sorts its keys, so the conversion leaves only the content to compare.
    EXPECT_EQ(nlohmann::json(answered["capabilities"]), nlohmann::json::parse(R"({"tools":{},"resources":{}})"));
    const std::string instructions = answered["instructions"].get<std::string>();
    // rfind from position 0 can match only at the very start, which makes this a test of the
    // prefix.
    EXPECT_EQ(instructions.rfind("Kestrine is a 2D game engine and editor. You drive the EDITOR here.\n\nErrors are "
                                 "authoritative.",
                                 0),
              0u);
    EXPECT_NE(instructions.find("unfiltered context around an entry of interest."), std::string::npos);

    // Another client takes the focus; the editor draws on for the agent.
    const Window other = FocusAnotherClient();
    ASSERT_NE(other, 0u);
    // The limit is 0.3 s of processor time in 3 s. With the focus elsewhere, more than that means
    // frames are still being drawn.
    EXPECT_GT(CpuOverThreeSeconds(editor), kRestingCpu) << "no frames drawn for the open session";

    agent.Say("end");
    ASSERT_EQ(agent.Line(), "ended");
    // The other window still has the focus, so the session's end is the only thing that changed
    // since the last measurement. That is why the window is destroyed only afterwards.
    EXPECT_LT(CpuOverThreeSeconds(editor), kRestingCpu) << "still drawing once the session ended";
    XDestroyWindow(mX, other);
    XSync(mX, False);

    // A session still open does not hold the quit up.
    NodeProcess waiting({kSessionScript, Url()});
    // Reading the first line makes sure the session is open before the clock starts, and keeps
    // Node's own start out of the measured time.
    ASSERT_FALSE(waiting.Line().empty());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "SIGTERM took " << seconds << " s";
}

// The first editor's client is connected before the second editor starts and told to end only
// after that one has quit, so its "ended" shows the session survived the whole contest.
TEST_F(MCPServerWindowTest, TheToggleClosesAndOpensThePortAndASecondEditorCannotTakeIt)
{
    const std::filesystem::path project = McpSample("Toggle");
    EditorProcess first(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << first.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << first.Log();

    OpenProjectSettings(window);
    ClickSlowly(window, kToggleX, kToggleY);
    EXPECT_TRUE(WaitUntil([&] { return !Answers(); })) << "the port stayed open";
    ClickSlowly(window, kToggleX, kToggleY);
    EXPECT_TRUE(WaitUntil([&] { return Answers(); })) << "the port did not open again";
    // With the port open there must be no red line, or finding one in the second editor would
    // prove nothing.
    EXPECT_FALSE(ShowsErrorLine(window));

    // A second editor on the same project cannot open the port; the first keeps its client.
    NodeProcess agent({kSessionScript, Url()});
    ASSERT_FALSE(agent.Line().empty());
    // A home folder of its own keeps the second editor's files apart from the first's.
    const std::filesystem::path secondHome = mHome / "second";
    std::filesystem::create_directories(secondHome);
    {
        EditorProcess second(mDisplay.Name(), secondHome, {"--light", project.string()});
        const std::string line = "MCP: port " + std::to_string(mPort) + " could not be opened";
        EXPECT_TRUE(WaitUntil([&] { return second.Log().find(line) != std::string::npos; })) << second.Log();
        Window secondWindow = 0;
        ASSERT_TRUE(WaitUntil([&] {
            std::istringstream found(Xdotool("search --onlyvisible --name '^Kestrine'"));
            // Both titles begin with Kestrine, so the first editor's window is skipped by its id.
            // An empty search result ends the loop at once, leaves secondWindow at 0 and makes
            // WaitUntil try again.
            for (unsigned long id = 0; found >> id;) {
                secondWindow = id != window ? Window(id) : secondWindow;
            }
            return secondWindow != 0;
        }));
        // The focus must be on the second window before the clicks that open its settings.
        Xdotool("windowfocus --sync " + std::to_string(secondWindow));
        std::this_thread::sleep_for(2s);
        OpenProjectSettings(secondWindow);
        EXPECT_TRUE(WaitUntil([&] { return ShowsErrorLine(secondWindow); })) << "no \"Not running\" line on its page";
        EXPECT_EQ(second.Stop(), 0) << second.Log();
    }
    agent.Say("end");
    EXPECT_EQ(agent.Line(), "ended") << "the first editor lost its client";
    EXPECT_EQ(first.Stop(), 0) << first.Log();
}
