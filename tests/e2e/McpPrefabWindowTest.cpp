#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../assets/AsepriteTestSupport.h"
#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "support/GoldenImage.h"

namespace {

using namespace std::chrono_literals;
using Json = McpAgent::Json;

constexpr const char* kPassageGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_prefab_passage.png";
constexpr const char* kPlacedGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_prefab_placed.png";
// The button's world position, beside the title's Start button, and where the Stage shows it while the game runs.
constexpr int kButtonX = 300, kButtonY = -144;
constexpr int kButtonWindowX = 864, kButtonWindowY = 493;
// The steps of the add_to_scene call (each builder's and each adjustment's) and of update_components.
constexpr int kPlacingSteps = 9;

class McpPrefabWindowTest : public McpWindowFixture {
protected:
    static void WriteSprite(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        const std::vector<uint8_t> bytes = AsepriteTest::TaggedSprite({"Idle", "Walk", "Run"});
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The Button component's action sequence, as get_game_object_components_list shows it.
    static std::string ButtonSequence(McpAgent& agent, const std::string& button)
    {
        const Json components =
            Json::parse(agent.Text("get_game_object_components_list", {{"persistentIdentifier", button}}));
        for (const Json& component : components) {
            if (component.value("typeID", 0) != int('BUTT')) {
                continue;
            }
            for (const Json& field : component["fields"]) {
                if (field["type"] == "ACTION_OBJECT") {
                    return std::to_string(field["value"].get<uint64_t>());
                }
            }
        }
        return "";
    }
};

} // namespace

TEST_F(McpPrefabWindowTest, AnAgentPlacesASpriteATextBoxAndAButtonThenScriptsTheButtonToShowThePassage)
{
    const std::filesystem::path project = McpSample("Prefab");
    WriteSprite(project / "Sprites" / "hero.aseprite");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForTitleScene(editor);
    ASSERT_NE(window, 0u);

    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    const std::string placed = agent.Text(
        "add_to_scene",
        {{"items",
          {{{"type", "image"}, {"path", "Sprites/hero.aseprite"}, {"x", -300}, {"y", -144}},
           {{"type", "font"}, {"path", "Fonts/DejaVuSans.ttf"}, {"name", "Page"}, {"x", 0}, {"y", -320}},
           {{"type", "button"}, {"name", "Go"}, {"x", kButtonX}, {"y", kButtonY}}}}});
    const Json records = Json::parse(placed, nullptr, false);
    ASSERT_TRUE(records.is_array() && records.size() == 3) << placed;
    EXPECT_EQ(records[0]["animationSequences"], 3) << placed;
    const std::string box = records[1]["persistentIdentifier"];
    const std::string button = records[2]["persistentIdentifier"];
    const std::string sequence = ButtonSequence(agent, button);
    ASSERT_FALSE(sequence.empty());
    // The page shows its text whole, so the picture does not hang on how far it has typed.
    const Json typeOut = {{"typeID", int('TEXT')}, {"fields", {{{"fieldID", int('TCAN')}, {"value", "false"}}}}};
    EXPECT_EQ(agent.Text("update_components",
                         {{"persistentIdentifier", box}, {"components", {{"items", Json::array({typeOut})}}}}),
              R"(["Updated 1 components."])");
    EXPECT_EQ(agent.Text("add_actions",
                         {{"actionID", sequence},
                          {"gameObjectID", button},
                          {"actions",
                           {{"items",
                             {{{"typeID", int('ATST')},
                               {"fields", {{{"fieldID", int('STTB')}, {"value", box}},
                                           {{"fieldID", int('STKY')}, {"value", "Passage"}}}}}}}}}}),
              R"(["Added 1 actions."])");
    int width = 0, height = 0;
    EXPECT_TRUE(GoldenImage::Matches(kPlacedGolden, CaptureSettled(window, width, height), width, height));

    ASSERT_TRUE(Key("ctrl+r", [&] { return agent.Text("get_play_state") == R"({"inPlayMode":true,"paused":false})"; }));
    // The title fades in before its buttons take a click.
    std::this_thread::sleep_for(2s);
    ClickSlowly(window, kButtonWindowX, kButtonWindowY);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(agent.Text("play_pause"), "Player paused.");
    EXPECT_TRUE(GoldenImage::Matches(kPassageGolden, CaptureSettled(window, width, height), width, height));
    ASSERT_TRUE(Key("ctrl+shift+r",
                    [&] { return agent.Text("get_play_state") == R"({"inPlayMode":false,"paused":false})"; }));

    // The script as an agent on the legacy transport reads it.
    McpAgent legacy(Base() + "/sse", "sse");
    ASSERT_TRUE(legacy.Connected());
    const Json script = Json::parse(
        legacy.Text("get_action_sequence", {{"actionID", sequence}, {"gameObjectID", button}}), nullptr, false);
    ASSERT_TRUE(script.is_array() && script.size() == 1) << script.dump();
    const Json actions = Json::parse(script[0][1].get<std::string>());
    EXPECT_EQ(actions[0]["Set Text"][0]["fields"][1]["value"], "Passage");
    // Ctrl+Z takes the last call back, a step at a time: its field writes, then its action.
    const auto listed = [&] {
        return agent.Text("get_action_sequence", {{"actionID", sequence}, {"gameObjectID", button}});
    };
    const std::string written = listed();
    ASSERT_TRUE(Key("ctrl+z", [&] { return listed() != written; }));
    ASSERT_TRUE(Key("ctrl+z", [&] { return listed() == "[]"; }));
    // And the calls before, so nothing is left to ask about when the desktop ends the editor: each step
    // changes the objects or the page's fields as the agent reads them, and a press is waited on until it did.
    const auto scene = [&] {
        return agent.Text("get_game_object_list", {{"includeDetails", true}, {"includeTransform", true}}) +
               agent.Text("get_game_object_components_list", {{"persistentIdentifier", box}});
    };
    for (int step = 0; step < kPlacingSteps; ++step) {
        const std::string before = scene();
        ASSERT_TRUE(Key("ctrl+z", [&] { return scene() != before; })) << "step " << step;
    }
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne")) << Title(window);
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}
