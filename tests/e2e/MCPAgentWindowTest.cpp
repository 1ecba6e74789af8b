/*
 * End-to-end tests that start the real editor on a sample project and drive it from two sides: an
 * agent speaking MCP over HTTP or SSE, and mouse and keyboard input sent to its window. Tool
 * answers are compared as exact text, while what the window or stage shows is compared with golden
 * pictures. Each test starts its own editor, waits until it is ready, connects an agent or runs
 * the conformance suite against it, and finally expects Stop to return 0. Within a test the order
 * of calls matters, since play mode, the open scene and the undo history carry over from one step
 * to the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "NodeProcess.h"
#include "core/EngineUtilities.h"
#include "support/GoldenImage.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// The suite's entry script inside the npm directory the build defines; NodeProcess gets it as its
// first argument.
constexpr const char* kConformance = KS_MCP_NPM_DIR "/node_modules/@modelcontextprotocol/conformance/dist/index.js";
// Two kinds of golden picture that can't stand in for each other: this one is compared with a
// capture of the whole editor window, the two screenshot ones below with the image take_screenshot
// returns.
constexpr const char* kMeadowGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_agent_meadow.png";
constexpr const char* kTitleStageGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_screenshot_title.png";
constexpr const char* kMeadowStageGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_screenshot_meadow.png";
// The title's Start button in stage points, where the sample's story test clicks it.
constexpr double kStartX = 0.0, kStartY = -144.0;
// What the editor's log says as a tool's handler starts.
constexpr const char* kHandlerStarts = "Calling method handler: tools/call";

// Adds to the fixture the click positions for the data panes and two picture checks. StageMatches
// judges the image a tool returned; ShowsTheMeadow judges the window itself, pausing the player to
// do so.
class MCPAgentWindowTest : public McpWindowFixture {
protected:
    // Where the default layout puts the data panes, at 1280 by 720.
    static constexpr int kVariablesTabX = 41, kListsTabX = 108, kLowerTabsY = 385;
    // A point inside the lower pane, where the wheel is turned over the variables. The positions
    // here are fixed pixels, so a change to the default layout or window size means measuring them
    // again.
    static constexpr int kPaneBodyX = 120, kPaneBodyY = 600;
    // The text database pane is reached in two moves: its item in the menu at kWindowMenuX, then
    // its tab at kTextDbTabX.
    static constexpr int kWindowMenuX = 385, kTextDbItemX = 433, kTextDbItemY = 202;
    static constexpr int kTextDbTabX = 400, kPaneTitleY = 37;
    static constexpr int kTextTableX = 640, kTextTableY = 400;

    // take_screenshot's one image item decoded and held to a golden picture of the stage.
    static testing::AssertionResult StageMatches(const Json& result, const char* golden)
    {
        // The order of these checks matters. The result is const, and nlohmann's operator[] must
        // not be asked for a missing key on a const object, so contains comes first; the size
        // check then makes index 0 valid.
        if (!result.contains("content") || result["content"].size() != 1 || result["content"][0]["type"] != "image" ||
            result["content"][0]["mimeType"] != "image/png") {
            // The dump is cut to 400 characters because a result holding an image would otherwise
            // flood the log with base64.
            return testing::AssertionFailure() << "no one PNG image item: " << result.dump().substr(0, 400);
        }
        const std::string data = result["content"][0]["data"];
        // The decoded bytes are binary, so they go on to stb with an explicit length and not as a
        // terminated string.
        const std::string png = KS::Base64Decode(data.data(), data.size());
        int width = 0, height = 0, channels = 0;
        // The last argument makes stb deliver four bytes a pixel whatever the file holds, which
        // the copy and the tolerance below count on. The file's own channel count lands in
        // channels and is not used.
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width,
                                                &height, &channels, 4);
        // stb returns null when it can't decode the data, so this must come before the pixels are
        // read.
        if (pixels == nullptr) {
            return testing::AssertionFailure() << "the data is no PNG";
        }
        // Copied into a vector so that stb's buffer can be freed at once, before the comparison
        // returns. The casts to size_t keep the product out of int arithmetic. A picture of 100 by
        // 100 gives 40,000 values, of which the tolerance below lets 4,000 stand apart.
        const std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
        stbi_image_free(pixels);
        // The title's stars and the meadow's walker move with real time: a tenth of the values may stand apart.
        return GoldenImage::Matches(golden, rgba, width, height,
                                    GoldenImage::Tolerance{48, size_t(width) * size_t(height) * 4 / 10});
    }

    // Paused, the Stage holds still: true once it shows the meadow, resuming between looks.
    bool ShowsTheMeadow(Window window, McpAgent& agent)
    {
        // At most ten looks, each missed one followed by a second of play. On success the player
        // is left paused, which the caller relies on when it steps one frame and expects paused to
        // be true; after ten misses it is left running.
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
    const Window window = WaitForTitleScene(editor);
    ASSERT_NE(window, 0u);

    // Both transports run the same steps against the one editor, in turn. Each pass must therefore
    // leave it as it found it: play mode stopped and Title.sne open, or the second pass would
    // start from another scene.
    for (const auto& [transport, url] : {std::pair<const char*, std::string>{"http", Url()},
                                         std::pair<const char*, std::string>{"sse", Base() + "/sse"}}) {
        // Names the transport in the failures of this pass, as the checks themselves are the same
        // for both.
        SCOPED_TRACE(transport);
        McpAgent agent(url, transport);
        ASSERT_TRUE(agent.Connected());
        const Json listed = agent.Ask({{"op", "list"}});
        // Fatal, because front and back below need a list that is not empty. Adding or removing a
        // tool means changing this number, and the two names as well if the new tool sorts first
        // or last.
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
        // "OK" answers the call alone. Whether the tap started the game is told by the meadow
        // showing up afterwards.
        EXPECT_EQ(agent.Text("submit_input", {{"type", "mouse"}, {"action", "tap"}, {"x", kStartX}, {"y", kStartY}}),
                  "OK");
        std::this_thread::sleep_for(3s);
        EXPECT_TRUE(ShowsTheMeadow(window, agent)) << "the Stage never showed the meadow";
        // Needs the pause ShowsTheMeadow left behind. Stepping must not resume the player, which
        // the state read next confirms.
        EXPECT_EQ(agent.Text("play_step"), "Advanced one frame.");
        EXPECT_EQ(agent.Text("get_play_state"), R"({"inPlayMode":true,"paused":true})");
        EXPECT_EQ(agent.Text("play_stop"), "Play mode stopped.");
        EXPECT_EQ(agent.Text("get_play_state"), R"({"inPlayMode":false,"paused":false})");

        const Json talk = agent.Ask({{"op", "read"}, {"uri", "file://Talk.txt"}});
        // Checked before indexing, since talk is const and an error answer may have no contents;
        // the dump then shows what came instead.
        ASSERT_TRUE(talk.contains("contents")) << talk.dump();
        EXPECT_EQ(talk["contents"][0]["mimeType"], "text/plain");
        EXPECT_FALSE(talk["contents"][0].value("text", "").empty());

        // Opened again from its file: the scene the quit question below names.
        EXPECT_EQ(agent.Text("open_scene", {{"filename", "Title.sne"}}), "OK");
        EXPECT_EQ(agent.Text("get_scene_path"), "Title.sne");
    }

    // The quit question open, a call is still answered; Cancel keeps the editor.
    McpAgent waiting(Base() + "/sse", "sse");
    // This agent lives to the end of the test, unlike those of the loop, which are gone after
    // their pass. Its event stream is thus still open when the editor is stopped below.
    ASSERT_TRUE(waiting.Connected());
    // Creating an object makes the scene unsaved, which the star in the title shows. Without that
    // change Ctrl+Q would have nothing to ask about.
    ChooseFromMenu(window, kCreateMenuX, kEmptyObjectX, kEmptyObjectY);
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne *")) << Title(window);
    // Keeps the picture from before the question. After Cancel, the patch at the probe point
    // matching it again is the sign that the Alert has closed.
    const std::vector<uint8_t> calm = AskWithKeys(window, "ctrl+q");
    EXPECT_EQ(waiting.Text("get_play_state"), R"({"inPlayMode":false,"paused":false})");
    Click(window, kCancelX, kAlertButtonY);
    ASSERT_TRUE(WaitForPatch(window, kAlertProbeX, kAlertProbeY, calm)) << "the Alert stayed";
    EXPECT_FALSE(editor.HasExited());
    // Undone, nothing is left to ask about when the desktop ends the editor.
    ASSERT_TRUE(Key("ctrl+z", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);

    // An open event stream does not hold SIGTERM up.
    const auto start = std::chrono::steady_clock::now();
    // A non-fatal check, so the time is still measured and reported when the exit status is wrong.
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "SIGTERM took " << seconds << " s";
}

// Follows the same way into the meadow, but looks through take_screenshot while the game runs,
// with no pause between looks. The second half leaves a screenshot unanswered on purpose and stops
// the editor under it.
TEST_F(MCPAgentWindowTest, AnAgentSeesTheStageAsItPlaysAndSigtermEndsAWaitingScreenshot)
{
    const std::filesystem::path project = McpSample("Screenshots");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForTitleScene(editor);
    ASSERT_NE(window, 0u);
    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
    // The title fades in. Running, the game fills the window's work area; paused, the panes come back.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(StageMatches(agent.Call("take_screenshot"), kTitleStageGolden)) << editor.Log();

    EXPECT_EQ(agent.Text("submit_input", {{"type", "mouse"}, {"action", "tap"}, {"x", kStartX}, {"y", kStartY}}),
              "OK");
    // Looks once a second, up to ten times, and stops at the first match. Storing the result in a
    // bool drops the message of a missed look, so early misses don't fail the test; the check
    // after the loop decides.
    bool meadow = false;
    for (int look = 0; look < 10 && !meadow; ++look) {
        std::this_thread::sleep_for(1s);
        meadow = StageMatches(agent.Call("take_screenshot"), kMeadowStageGolden);
    }
    EXPECT_TRUE(meadow) << "the stage never showed the meadow";
    EXPECT_EQ(agent.Text("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}}), "OK");
    EXPECT_EQ(agent.Text("play_pause"), "Player paused.");
    EXPECT_EQ(agent.Text("play_step"), "Advanced one frame.");
    EXPECT_EQ(agent.Text("get_play_state"), R"({"inPlayMode":true,"paused":true})");
    EXPECT_EQ(agent.Text("play_resume"), "Player resumed.");
    EXPECT_EQ(agent.Text("play_stop"), "Play mode stopped.");

    // A screenshot asked for and not yet answered does not hold SIGTERM up.
    // The server logs each call as its handler starts; the capture then takes frames.
    const auto handled = [&] {
        // Takes the log afresh on each call and counts the phrase from its start. Earlier tool
        // calls have logged it too, so finding it proves nothing; the count has to rise. With 20
        // calls logged before, the screenshot's handler has started once this returns 21.
        const std::string log = editor.Log();
        size_t count = 0;
        for (size_t at = log.find(kHandlerStarts); at != std::string::npos; at = log.find(kHandlerStarts, at + 1)) {
            ++count;
        }
        return count;
    };
    const size_t before = handled();
    // Send returns without waiting for the answer, where Call and Text would block until the
    // capture was done. The answer is collected by Reply after the editor has stopped.
    agent.Send({{"op", "call"}, {"name", "take_screenshot"}, {"arguments", Json::object()}});
    const auto bound = std::chrono::steady_clock::now() + 10s;
    // Polls every 2 ms so that Stop follows closely on the handler's start, while the capture is
    // still waiting for frames. The bound of ten seconds turns a call that never arrives into a
    // failure and not a hang.
    while (handled() == before && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(2ms);
    }
    // Without this check, Stop could come before the call had reached the editor, and a quick exit
    // would say nothing about a waiting screenshot.
    ASSERT_GT(handled(), before) << "the call never reached the editor";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "SIGTERM took " << seconds << " s";
    // Answered by the shutdown, not by a capture.
    const Json answer = agent.Reply();
    EXPECT_TRUE(answer.value("isError", false)) << answer.dump().substr(0, 200);
    // A missing content becomes an empty string, so the check fails with a readable difference and
    // never indexes a key that is absent.
    EXPECT_EQ(answer.contains("content") ? answer["content"][0].value("text", "") : "", "Server is shutting down");
}

// The suite's server scenarios that the editor's own server, with its real
// catalogue, can pass all pass; the others ask for what it does not offer.
TEST_F(MCPAgentWindowTest, TheConformanceSuitesScenariosForWhatTheEditorsServerOffersAllPass)
{
    // These names are passed to the suite as they stand, one run for each. The entries of skipped
    // are prose for the log, some covering several scenarios, and are never run; to count one, its
    // exact name has to be added here.
    const char* const counted[] = {"server-initialize", "ping",       "tools-list", "resources-list",
                                   "server-sse-multiple-streams", "dns-rebinding-protection"};
    const std::pair<const char*, const char*> skipped[] = {
        {"logging-set-level", "the server offers no logging capability"},
        {"completion-complete", "the server offers no completions capability"},
        {"tools-call-* (simple-text, image, audio, embedded-resource, mixed-content, with-logging, error, "
         "with-progress, sampling, elicitation)",
         "each calls a test_* tool of the suite's reference server, which the editor's catalogue does not hold"},
        {"json-schema-2020-12, elicitation-sep1034-defaults, elicitation-sep1330-enums",
         "each needs a tool of the suite's reference server"},
        {"server-sse-polling", "it checks nothing against a server that sends no event identifiers"},
        {"resources-read-text, resources-read-binary, resources-templates-read",
         "each reads a test:// resource of the suite's reference server; the editor's are the project's files"},
        {"resources-subscribe, resources-unsubscribe", "the server offers no resource subscriptions"},
        {"prompts-*", "the server offers no prompts capability"},
    };
    const std::filesystem::path project = McpSample("Conformance");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    ASSERT_NE(WaitForEditorWindow(), 0u) << editor.Log();
    // The window being up does not yet mean that the server answers, so this is waited for
    // separately before the suite connects.
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    const std::string results = (mHome / "conformance").string();
    for (const char* scenario : counted) {
        SCOPED_TRACE(scenario);
        // A fresh process for each scenario gives each its own exit status, and a failing one does
        // not keep the rest from running.
        NodeProcess suite({kConformance, "server", "--url", Url(), "--scenario", scenario, "--output-dir",
                           results});
        // The suite gets nothing on its input, so it is closed before the wait.
        suite.CloseInput();
        const int status = suite.Wait();
        EXPECT_EQ(status, 0) << suite.Output();
        std::printf("Counted: %s: %s\n", scenario, status == 0 ? "passed" : "FAILED");
    }
    for (const auto& [scenario, why] : skipped) {
        std::printf("Skipped: %s: %s\n", scenario, why);
    }
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

// An agent edits the game's numbers, a list and a text, and reads the
// project's files; Ctrl+Z then takes each edit back, newest first, as the
// game maker undoes their own.
TEST_F(MCPAgentWindowTest, AnAgentsDataEditsAreTakenBackOneByOneWithCtrlZ)
{
    const std::filesystem::path project = McpSample("DataTools");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());

    const std::string created =
        agent.Text("create_variable", {{"name", "score"}, {"source", "project"}, {"initialValue", 2}});
    // rfind with position 0 tests for a prefix. The identifier differs from run to run, so it is
    // cut from behind the last space: "... identifier: abc" gives "abc".
    ASSERT_EQ(created.rfind("Created variable 'score' with identifier: ", 0), 0u) << created;
    const std::string score = created.substr(created.rfind(' ') + 1);
    // Asks the editor anew on each use, so the same lambda serves the checks here and the undo
    // steps at the end.
    const auto scoreListed = [&] { return agent.Text("get_variable_list", {{"name", "score"}, {"source", "project"}}); };
    const auto scoreIs = [&](const std::string& value) {
        return R"({"totalMatches":1,"offset":0,"items":[{"name":"score","identifier":")" + score +
               R"(","source":"project","value":)" + value + "}]}";
    };
    // The value was sent as 2 and comes back as 2.0. The answers are compared as text, which is
    // why scoreIs takes a string.
    EXPECT_EQ(scoreListed(), scoreIs("2.0"));
    EXPECT_EQ(agent.Text("update_variable", {{"identifier", score}, {"source", "project"}, {"value", 5}}), "OK");

    const std::string list = agent.Text("create_list", {{"name", "Items"}});
    ASSERT_EQ(list.rfind("Created list 'Items' with identifier: ", 0), 0u) << list;
    const std::string items = list.substr(list.rfind(' ') + 1);
    const auto contents = [&] { return agent.Text("get_list_contents", {{"listIdentifier", items}}); };
    EXPECT_EQ(agent.Text("add_list_row", {{"listIdentifier", items}}), "OK");
    // One call, yet two steps in the undo history, one for each entry. The new row holds a single
    // cell, so the text for column 1 also lengthens it and adds a second, empty column name.
    EXPECT_EQ(agent.Text("set_list_entry",
                         {{"listIdentifier", items},
                          {"entries",
                           {{{"row", 0}, {"column", 0}, {"value", 7}},
                            {{"row", 0}, {"column", 1}, {"entryType", "string"}, {"stringValue", "sword"}}}}}),
              "Set 2 list entries.");
    // The part of the answer that stays the same through all the list's edits; each check appends
    // the column names and rows it expects.
    const std::string row = R"({"name":"Items","identifier":")" + items + R"(","columnNames":)";
    EXPECT_EQ(contents(), row + R"(["",""],"rows":[[{"type":"value","value":7.0},{"type":"string","value":"sword"}]]})");
    EXPECT_EQ(agent.Text("set_text_database_value", {{"key", "Greeting"}, {"value", "Hello"}}),
              "Set 1 key(s) in database 'Default'");

    // The tool's answer is itself JSON in a text, so it is parsed a second time here.
    const Json images = Json::parse(agent.Text("get_project_files", {{"glob", "*.png"}}));
    // Fatal, since an empty result would let the loop pass unchecked and leave no first file to
    // read.
    ASSERT_GT(images["totalMatches"].get<int>(), 0) << images.dump();
    for (const Json& file : images["files"]) {
        EXPECT_EQ(file["mimeType"], "image/png") << file.dump();
    }
    // Reads by the uri the listing gave, which ties the tool's output to the resources. Binary
    // files arrive under blob, text files such as Talk.txt under text.
    const Json image = agent.Ask({{"op", "read"}, {"uri", images["files"][0]["uri"]}});
    ASSERT_TRUE(image.contains("contents")) << image.dump();
    EXPECT_FALSE(image["contents"][0].value("blob", "").empty());
    const Json talk = agent.Ask({{"op", "read"}, {"uri", "file://Talk.txt"}});
    ASSERT_TRUE(talk.contains("contents")) << talk.dump();
    EXPECT_FALSE(talk["contents"][0].value("text", "").empty());

    // The panes show the edits at their next frame: the project's variables,
    // the scene's lists, and the text database scrolled to its end.
    const auto wheel = [&](int x, int y, int turns) {
        // The pointer has to rest over the pane first, because X sends wheel turns to whatever
        // lies under it. Button 5 is one turn down, and the pauses keep the turns apart.
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(400ms);
        for (int turn = 0; turn < turns; ++turn) {
            Xdotool("click 5");
            std::this_thread::sleep_for(200ms);
        }
    };
    const auto shows = [&](const char* golden) {
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
        return GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR "/e2e/golden/") + golden, pixels, width, height);
    };
    ClickSlowly(window, kVariablesTabX, kLowerTabsY);
    wheel(kPaneBodyX, kPaneBodyY, 3);
    EXPECT_TRUE(shows("mcp_data_variables.png"));
    ClickSlowly(window, kListsTabX, kLowerTabsY);
    EXPECT_TRUE(shows("mcp_data_lists.png"));
    ChooseFromMenu(window, kWindowMenuX, kTextDbItemX, kTextDbItemY);
    ClickSlowly(window, kTextDbTabX, kPaneTitleY);
    wheel(kTextTableX, kTextTableY, 10);
    EXPECT_TRUE(shows("mcp_data_texts.png"));

    // Newest first: each Ctrl+Z takes one step back.
    const std::string greetingGone = "USER_ERROR: Key 'Greeting' not found in database 'Default'";
    // Eight steps for six editing calls: create_variable counts twice, as Add Variable and then
    // the change from 0.0 to 2.0, and set_list_entry twice for its two entries. A new edit above
    // needs its step at the matching place here, counted from the end. The names serve the failure
    // messages alone; the second member decides.
    const std::vector<std::pair<std::string, std::function<bool()>>> steps = {
        {"Change text", [&] { return agent.Text("get_text_database_value", {{"key", "Greeting"}}) == greetingGone; }},
        // The text's cell lengthened the row: its undo gives the row of one cell back.
        {"Set list entry", [&] { return contents() == row + R"([""],"rows":[[{"type":"value","value":7.0}]]})"; }},
        {"Set entry value", [&] { return contents() == row + R"([""],"rows":[[{"type":"value","value":0.0}]]})"; }},
        {"Insert list row", [&] { return contents() == row + R"([],"rows":[]})"; }},
        {"Create list", [&] { return agent.Text("get_list_names").find("Items") == std::string::npos; }},
        {"Change Value", [&] { return scoreListed() == scoreIs("2.0"); }},
        {"Change Value", [&] { return scoreListed() == scoreIs("0.0"); }},
        {"Add Variable", [&] { return scoreListed() == R"({"totalMatches":0,"offset":0,"items":[]})"; }},
    };
    for (const auto& [step, undone] : steps) {
        // Each press comes with the state it must lead to, asked for through the agent, so the
        // undo is checked in the project's data and not on screen. Score, for one, goes from 5 to
        // 2.0, then to 0.0, and then out of the list.
        EXPECT_TRUE(Key("ctrl+z", undone)) << step;
    }
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}
