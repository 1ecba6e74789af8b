/*
 * Plays an agent and a user on the same running editor: tool calls travel through McpAgent, key
 * strokes through the window. One scene, Start.sne, is opened first; the agent then adds an object
 * with a component and replaces the Walker's animation, and a golden image checks what the window
 * draws. The animation's text from before the change is kept, because the undo is judged by
 * reading it again through the agent. Saving comes last, so that the editor can quit without a
 * question.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "support/GoldenImage.h"

namespace {

using Json = McpAgent::Json;

constexpr const char* kGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_component_tools_start.png";

// A walk of two frames and a loop of one, cut from the Walker's sheet.
Json TwoSequences()
{
    // Two 16 by 16 cells side by side: the second begins at x 16, where the first ends.
    const Json left = {{"topLeftX", 0}, {"topLeftY", 0}, {"bottomRightX", 16}, {"bottomRightY", 16}};
    const Json right = {{"topLeftX", 16}, {"topLeftY", 0}, {"bottomRightX", 32}, {"bottomRightY", 16}};
    // nlohmann reads a brace list as an object when each element is a pair starting with a string,
    // and as an array otherwise. The extra braces round Rest's single frame therefore keep
    // "frames" an array of one.
    return {{{"name", "Step"},
             {"mode", "Loop"},
             {"frames", {{{"rect", left}, {"holdTime", 0.2}}, {{"rect", right}, {"holdTime", 0.2}}}}},
            {{"name", "Rest"}, {"mode", "Once"}, {"frames", {{{"rect", left}, {"holdTime", 1.0}}}}}};
}

// Empty, since TEST_F takes the suite's name from its fixture class.
class MCPComponentToolsWindowTest : public McpWindowFixture { };

} // namespace

// The pinned SDK client gives a new object a Text Box showing the story's
// title, rebuilds the Walker's animation, and Ctrl+Z takes the rebuild back.
TEST_F(MCPComponentToolsWindowTest, AnAgentAddsATextBoxAndRebuildsTheWalkersAnimation)
{
    const std::filesystem::path project = McpSample("Components");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    InFileDialog(
        window, [&](const std::function<bool()>& shown) { return Key("ctrl+o", shown); }, "Start.sne");
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Start.sne")) << Title(window);

    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    const Json walkers = Json::parse(agent.Text("get_game_object_list", {{"name", "Walker"}}));
    ASSERT_EQ(walkers["items"].size(), 1u) << walkers.dump();
    const std::string walker = walkers["items"][0]["persistentIdentifier"];

    const std::string created = agent.Text("create_game_object", {{"name", "Sign"}});
    // The identifier is what follows the last space. Without a space npos + 1 wraps to 0 and the
    // whole reply is kept, which the next check then refuses.
    const std::string sign = created.substr(created.find_last_of(' ') + 1);
    ASSERT_EQ(created, "Created game object with persistent ID: " + sign);
    // A four-letter constant is an int, so the JSON carries a number: GCC and Clang pack 'TEXT' as
    // 0x54455854, or 1413830740.
    EXPECT_EQ(agent.Text("add_components",
                         {{"persistentIdentifier", sign}, {"components", {{"items", {{{"typeID", 'TEXT'}}}}}}}),
              R"(["Added 1 components."])");
    EXPECT_EQ(
        agent.Text(
            "update_components",
            {{"persistentIdentifier", sign},
             {"components",
              {{"items",
                {{{"typeID", 'TEXT'},
                  {"fields",
                   {{{"fieldID", 'TCSZ'}, {"value", "40"}}, {{"fieldID", 'TKEY'}, {"value", "StoryTitle"}}}}}}}}}}),
        R"(["Updated 1 components."])");
    // Kept as raw text, so the undo must bring back the same reply character for character.
    const std::string before = agent.Text("get_frame_animation", {{"persistentIdentifier", walker}});
    EXPECT_EQ(agent.Text("set_frame_animation", {{"persistentIdentifier", walker}, {"sequences", TwoSequences()}}),
              "Replaced the animation with 2 sequence(s).");
    const std::string rebuilt = agent.Text("get_frame_animation", {{"persistentIdentifier", walker}});
    EXPECT_EQ(Json::parse(rebuilt)["sequences"].size(), 2u) << rebuilt;

    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
    EXPECT_TRUE(GoldenImage::Matches(kGolden, pixels, width, height));

    // Over the stage, the editor's undo takes back the agent's last call whole.
    Xdotool("mousemove --window " + std::to_string(window) + " 640 360");
    ASSERT_TRUE(Key("ctrl+z", [&] {
        return agent.Text("get_frame_animation", {{"persistentIdentifier", walker}}) == before;
    })) << agent.Text("get_frame_animation", {{"persistentIdentifier", walker}});
    // The undo was for the animation alone: the new object must still have its TEXT component.
    const Json sizes = Json::parse(
        agent.Text("get_game_object_components_list", {{"persistentIdentifier", sign}, {"typeID", 'TEXT'}}));
    ASSERT_EQ(sizes.size(), 1u) << sizes.dump();
    // Saved, nothing is left to ask about when the desktop ends the editor.
    ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Start.sne"; })) << Title(window);
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}
