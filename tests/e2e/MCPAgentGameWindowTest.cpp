#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "core/EngineUtilities.h"
#include "platform/ToolRunner.h"

// After McpWindowFixture.h, whose server headers go before X11's.
#include "GameExportFixture.h"

namespace {

using Json = McpAgent::Json;

const std::string kNewProject = (std::filesystem::path(KS_RUN_PROGRAM).parent_path() / "kestrine-new-project").string();
constexpr int kStageWidth = 1024, kStageHeight = 768;
// The backdrop the game maker hands the agent, and a font for its text boxes.
constexpr uint8_t kBackdrop[3] = {30, 60, 110};
constexpr const char* kFont = KS_SAMPLE_PROJECT "/Fonts/DejaVuSans.ttf";
// Field and type numbers as get_component_list and get_action_list give them.
constexpr int kTextType = 'TEXT', kTextKeyField = 'TKEY', kTypeOutField = 'TCAN';
// The most any channel of a pixel may differ between the editor's frame and the exported game's, whose
// package keeps images as lossy WebP; a text box's wrong text differs by far more.
constexpr int kLossyImageCost = 30;
constexpr int kSetVariable = 'ATSV', kSetText = 'ATST', kCheckVariable = 'ATCV', kChangeScene = 'ATCS';

bool IsBackdrop(const uint8_t* pixel)
{
    return std::abs(pixel[0] - kBackdrop[0]) < 8 && std::abs(pixel[1] - kBackdrop[1]) < 8 &&
           std::abs(pixel[2] - kBackdrop[2]) < 8;
}

// A picture of the running game, in which the backdrop covers the stage exactly.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // the stage's rectangle, found from the backdrop

    const uint8_t* Pixel(int column, int row) const
    {
        return &rgba[(size_t(row) * size_t(width) + size_t(column)) * 4];
    }
    void FindStage()
    {
        left = width, top = height;
        for (int column = 0; column < width; ++column) {
            if (IsBackdrop(Pixel(column, height / 2))) {
                left = std::min(left, column);
                right = column + 1;
            }
        }
        for (int row = 0; row < height; ++row) {
            if (IsBackdrop(Pixel(width / 2, row))) {
                top = std::min(top, row);
                bottom = row + 1;
            }
        }
    }
    // The colour at a stage point, the origin in the stage's centre and y up.
    const uint8_t* At(double x, double y) const
    {
        const int column = std::clamp(left + int((x / kStageWidth + 0.5) * (right - left)), 0, width - 1);
        const int row = std::clamp(top + int((0.5 - y / kStageHeight) * (bottom - top)), 0, height - 1);
        return Pixel(column, row);
    }
};

Picture Decode(const std::string& png)
{
    Picture picture;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()),
                                            &picture.width, &picture.height, &channels, 4);
    if (pixels != nullptr) {
        picture.rgba.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 4);
        stbi_image_free(pixels);
        picture.FindStage();
    }
    return picture;
}

// The worst difference of any channel of any pixel, and where; -1 when the sizes differ.
struct Difference {
    int worst = -1;
    int column = 0, row = 0;
};
Difference Compare(const Picture& one, const Picture& other)
{
    Difference difference;
    if (one.width != other.width || one.height != other.height || one.rgba.empty()) {
        return difference;
    }
    difference.worst = 0;
    for (size_t index = 0; index < one.rgba.size(); ++index) {
        const int channel = std::abs(int(one.rgba[index]) - int(other.rgba[index]));
        if (channel > difference.worst) {
            difference = {channel, int(index / 4 % size_t(one.width)), int(index / 4 / size_t(one.width))};
        }
    }
    return difference;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

class MCPAgentGameWindowTest : public GameExportFixture<McpWindowFixture> {
protected:
    // What the agent's user hands it: the backdrop filling the stage, and the font.
    static void HandOverAssets(const std::filesystem::path& project)
    {
        std::vector<uint8_t> rgb;
        for (int pixel = 0; pixel < kStageWidth * kStageHeight; ++pixel) {
            rgb.insert(rgb.end(), kBackdrop, kBackdrop + 3);
        }
        stbi_write_png((project / "Backdrop.png").c_str(), kStageWidth, kStageHeight, 3, rgb.data(), kStageWidth * 3);
        std::filesystem::copy_file(kFont, project / "DejaVuSans.ttf");
    }
    // The text box shows the text database's text of the key, whole rather than typed out.
    static Json Shows(const std::string& key)
    {
        return {{"items",
                 {{{"typeID", kTextType},
                   {"fields", {{{"fieldID", kTextKeyField}, {"value", key}}, {{"fieldID", kTypeOutField}, {"value", false}}}}}}}};
    }
    static Json Action(int type, const Json& fields)
    {
        Json written = Json::array();
        for (const auto& [field, value] : fields.items()) {
            written.push_back({{"fieldID", std::stoi(field)}, {"value", value}});
        }
        return {{"typeID", type}, {"fields", written}};
    }
    // The one identifier an object record or a text box placed by add_to_scene answers with.
    static std::string Placed(const std::string& answer, size_t index = 0)
    {
        const Json records = Json::parse(answer, nullptr, false);
        return records.is_array() && records.size() > index ? records[index].value("persistentIdentifier", "") : "";
    }
    // The first branch an action of the sequence holds, from get_action_sequence's answer.
    static std::string FirstBranch(const Json& script)
    {
        const Json actions = script.is_array() && !script.empty() ? Json::parse(script[0][1].get<std::string>()) : Json();
        for (const Json& action : actions) {
            for (const auto& [name, entries] : action.items()) {
                for (const Json& field : entries[0]["fields"]) {
                    if (field["type"] == "ACTION_OBJECT") {
                        return std::to_string(field["value"].get<uint64_t>());
                    }
                }
            }
        }
        return "";
    }
    // The Button component's click sequence, as get_game_object_components_list shows it.
    static std::string ClickSequence(McpAgent& agent, const std::string& button)
    {
        const Json components = Json::parse(
            agent.Text("get_game_object_components_list", {{"persistentIdentifier", button}, {"typeID", int('BUTT')}}),
            nullptr, false);
        for (const Json& field : components.is_array() && !components.empty() ? components[0]["fields"] : Json()) {
            if (field["type"] == "ACTION_OBJECT") {
                return std::to_string(field["value"].get<uint64_t>());
            }
        }
        return "";
    }
};

} // namespace

// An agent makes a game of one button from an empty project by tools alone,
// plays it to its end scene, meets its own mistakes, Edit > Undo and Redo
// take all of its calls back and bring them again, and the game exported
// plays standalone with the editor's first frame.
TEST_F(MCPAgentGameWindowTest, AnAgentBuildsAndPlaysAGameThroughToolsAloneAndUndoesAllOfIt)
{
    const std::filesystem::path project = mHome / "Tapper";
    std::string made;
    ASSERT_TRUE(KS::ToolRunner::RunTool(kNewProject, {(project / "Tapper.ksp").string()}, made)) << made;
    ServeMcp(project / "Tapper.ksp");
    HandOverAssets(project);
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return Answers(); })) << editor.Log();
    const auto session = std::chrono::steady_clock::now();
    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    const Json catalogue = agent.Ask({{"op", "list"}});
    ASSERT_TRUE(catalogue.contains("tools")) << catalogue.dump();

    // A text box shows a text of the text database by its key.
    for (const auto& [key, text] : {std::pair<const char*, const char*>{"Score line", "Score: <var score>"},
                                    {"Tap label", "Tap"}, {"End line", "The End"}}) {
        ASSERT_EQ(agent.Text("set_text_database_value", {{"key", key}, {"value", text}}),
                  "Set 1 key(s) in database 'Default'");
    }
    // The end scene first, so the main scene's last action has a scene to change to.
    ASSERT_EQ(agent.Text("new_scene"), "OK");
    const std::string end = Placed(
        agent.Text("add_to_scene", {{"items", {{{"type", "font"}, {"path", "DejaVuSans.ttf"}, {"name", "End"}}}}}));
    ASSERT_FALSE(end.empty());
    ASSERT_EQ(agent.Text("update_components", {{"persistentIdentifier", end}, {"components", Shows("End line")}}),
              R"(["Updated 1 components."])");
    ASSERT_EQ(agent.Text("save_scene", {{"filename", "End.sne"}}), "OK");

    ASSERT_EQ(agent.Text("new_scene"), "OK");
    ASSERT_EQ(agent.Text("save_scene", {{"filename", "Main.sne"}}), "OK");
    const std::string empty = ReadAll(project / "Main.sne");
    ASSERT_FALSE(empty.empty());
    const std::string created = agent.Text("create_variable", {{"name", "score"}, {"source", "project"}});
    ASSERT_EQ(created.rfind("Created variable 'score' with identifier: ", 0), 0u) << created;
    const std::string placed =
        agent.Text("add_to_scene", {{"items",
                                     {{{"type", "image"}, {"path", "Backdrop.png"}, {"name", "Backdrop"}},
                                      {{"type", "font"}, {"path", "DejaVuSans.ttf"}, {"name", "Score"}, {"y", 200}},
                                      {{"type", "button"}, {"name", "Tap"}, {"y", -200}}}}});
    const std::string score = Placed(placed, 1), button = Placed(placed, 2);
    ASSERT_FALSE(button.empty()) << placed;
    const std::string label = Placed(agent.Text(
        "add_to_scene",
        {{"items", {{{"type", "font"}, {"path", "DejaVuSans.ttf"}, {"name", "Label"}, {"parentIdentifier", button}}}}}));
    ASSERT_FALSE(label.empty());
    ASSERT_EQ(agent.Text("update_components", {{"persistentIdentifier", score}, {"components", Shows("Score line")}}),
              R"(["Updated 1 components."])");
    ASSERT_EQ(agent.Text("update_components", {{"persistentIdentifier", label}, {"components", Shows("Tap label")}}),
              R"(["Updated 1 components."])");

    const std::string click = ClickSequence(agent, button);
    ASSERT_FALSE(click.empty());
    const auto script = [&](const std::string& sequence) {
        return Json::parse(agent.Text("get_action_sequence", {{"actionID", sequence}, {"gameObjectID", button}}),
                           nullptr, false);
    };
    const Json actions = {
        {"items",
         {Action(kSetVariable, {{std::to_string('SVTV'), "score"}, {std::to_string('SVEP'), "score + 1"}}),
          Action(kSetText, {{std::to_string('STTB'), score}, {std::to_string('STKY'), "Score line"}}),
          Action(kCheckVariable,
                 {{std::to_string('CVTV'), "score"}, {std::to_string('CVVL'), "3"}, {std::to_string('CVEQ'), "Equal"}})}}};
    ASSERT_EQ(agent.Text("add_actions", {{"actionID", click}, {"gameObjectID", button}, {"actions", actions}}),
              R"(["Added 3 actions."])");
    const std::string onThree = FirstBranch(script(click));
    ASSERT_FALSE(onThree.empty());
    ASSERT_EQ(agent.Text("add_actions", {{"actionID", onThree},
                                         {"gameObjectID", button},
                                         {"actions", {{"items", {Action(kChangeScene, {{std::to_string('CHTS'), "End.sne"}})}}}}}),
              R"(["Added 1 actions."])");
    ASSERT_EQ(agent.Text("save_scene"), "OK");
    const std::string saved = ReadAll(project / "Main.sne");
    // Named the start scene straight after its first save, as an agent does.
    const std::string settings = agent.Text("set_project_settings", {{"firstScene", "Main.sne"}});
    ASSERT_NE(settings.find(R"("firstScene":"Main.sne")"), std::string::npos) << settings;

    // Played: the first frame shows the score over the backdrop and the button where the objects list puts it.
    ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
    const Json shot = agent.Call("take_screenshot");
    ASSERT_TRUE(shot.contains("content") && shot["content"][0]["type"] == "image") << shot.dump().substr(0, 400);
    const std::string data = shot["content"][0]["data"];
    const std::string firstFrame = KS::Base64Decode(data.data(), data.size());
    const Picture first = Decode(firstFrame);
    ASSERT_GT(first.width, 0);
    const Json tap = Json::parse(agent.Text("get_game_object_list", {{"name", "Tap"}, {"includeTransform", true}}));
    const double tapX = tap["items"][0]["worldTransform"]["position"]["x"];
    const double tapY = tap["items"][0]["worldTransform"]["position"]["y"];
    ASSERT_GT(first.right - first.left, 0) << "no backdrop in the picture";
    EXPECT_TRUE(IsBackdrop(first.At(tapX - 150, tapY)));
    EXPECT_FALSE(IsBackdrop(first.At(tapX, tapY))) << "no button at its centre";
    bool scoreShown = false;
    for (int y = 100; y < 300 && !scoreShown; y += 2) {
        for (int x = -350; x < 350 && !scoreShown; x += 2) {
            scoreShown = !IsBackdrop(first.At(x, y));
        }
    }
    EXPECT_TRUE(scoreShown) << "no text box pixels";

    // Three taps on the button's centre: the score rises with each, and the third changes to the end scene.
    const auto scoreIs = [&](int value) {
        const Json listed = Json::parse(agent.Text("get_variable_list", {{"name", "score"}, {"source", "project"}}),
                                        nullptr, false);
        return listed.is_object() && listed["items"].size() == 1 && listed["items"][0]["value"] == double(value);
    };
    for (int taps = 1; taps <= 3; ++taps) {
        ASSERT_EQ(agent.Text("submit_input", {{"type", "mouse"}, {"action", "tap"}, {"x", tapX}, {"y", tapY}}), "OK");
        ASSERT_TRUE(WaitUntil([&] { return scoreIs(taps); })) << "tap " << taps;
    }
    const auto logged = [&](const Json& filter) {
        return Json::parse(agent.Text("get_log", filter), nullptr, false);
    };
    EXPECT_TRUE(WaitUntil([&] { return !logged({{"text", "End.sne"}})["entries"].empty(); }))
        << logged(Json::object()).dump();
    EXPECT_EQ(logged({{"tags", {"Error"}}})["entries"], Json::array());
    // A button runs its sequence as the press lets go over it, logged under Hover.
    EXPECT_EQ(logged({{"tags", {"Hover"}}, {"text", "'score' = score + 1"}})["entries"].size(), 3u);
    ASSERT_EQ(agent.Text("play_stop"), "Play mode stopped.");

    // The agent's mistakes: each answer is its categorised text, and the scene stays as saved.
    std::string transformParameters;
    for (const Json& tool : catalogue["tools"]) {
        if (tool["name"] == "set_game_object_transform") {
            for (const auto& [name, schema] : tool["inputSchema"]["properties"].items()) {
                transformParameters += (transformParameters.empty() ? "" : ", ") + name;
            }
        }
    }
    struct Mistake {
        const char* tool;
        Json arguments;
        bool inPlay;
        std::string answer;
    };
    const Mistake mistakes[] = {
        {"set_game_object_transform", {{"persistentIdentifier", button}, {"z", 1}}, false,
         "USER_ERROR: 'set_game_object_transform' has no parameter 'z'.\nWhy: an undeclared argument is ignored, so "
         "the call would look like it succeeded while doing something other than what you asked.\nFix: use one of: " +
             transformParameters + "."},
        {"set_game_object_enabled", {{"persistentIdentifier", "4242"}, {"enabled", false}}, false,
         "USER_ERROR: Game object not found!"},
        {"delete_game_object", {{"persistentIdentifiers", {button}}}, true,
         "STATE_ERROR: delete_game_object is disabled in play mode.\nWhy: Edits made while the player is running "
         "apply to the running player's state, not the real scene, and are discarded when play stops.\nFix: Call "
         "play_stop first, then retry."},
        {"submit_input", {{"type", "mouse"}, {"action", "tap"}, {"x", tapX}, {"y", tapY}}, false,
         "STATE_ERROR: submit_input requires play mode.\nWhy: Input is delivered to the running game; there is no game "
         "to receive it in editor mode.\nFix: Start play mode (play_start) first."},
    };
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.tool);
        if (mistake.inPlay) {
            ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
        }
        const Json answer = agent.Call(mistake.tool, mistake.arguments);
        EXPECT_EQ(answer.value("isError", false), true) << answer.dump();
        EXPECT_EQ(answer["content"][0].value("text", ""), mistake.answer);
        if (mistake.inPlay) {
            ASSERT_EQ(agent.Text("play_stop"), "Play mode stopped.");
        }
        ASSERT_EQ(agent.Text("save_scene"), "OK");
        EXPECT_EQ(ReadAll(project / "Main.sne"), saved);
    }

    // Edit > Undo takes every call back to the empty scene, Redo brings all of them again; each step changes
    // what the agent reads of the scene, the project or its texts, and each press is waited on until it did.
    const auto texts = [&] {
        return agent.Text("get_text_database_value", {{"key", "Score line"}}) +
               agent.Text("get_text_database_value", {{"key", "Tap label"}}) +
               agent.Text("get_text_database_value", {{"key", "End line"}});
    };
    const auto state = [&] {
        return agent.Text("get_game_object_list", {{"includeDetails", true}, {"includeTransform", true}}) +
               agent.Text("get_game_object_components_list", {{"persistentIdentifiers", {score, button, label}}}) +
               agent.Text("get_action_sequence", {{"actionID", click}, {"gameObjectID", button}, {"getSubActions", true}}) +
               agent.Text("get_variable_list", {{"source", "project"}}) + agent.Text("get_project_settings") +
               texts();
    };
    const std::string written = texts();
    int steps = 0;
    for (std::string before = state(); steps < 100; ++steps) {
        if (!Key("ctrl+z", [&] { return state() != before; })) {
            break;
        }
        before = state();
    }
    ASSERT_EQ(agent.Text("save_scene"), "OK");
    EXPECT_EQ(ReadAll(project / "Main.sne"), empty);
    for (int step = 0; step < steps; ++step) {
        const std::string before = state();
        ASSERT_TRUE(Key("ctrl+shift+z", [&] { return state() != before; })) << "redo " << step;
    }
    ASSERT_EQ(agent.Text("save_scene"), "OK");
    EXPECT_EQ(ReadAll(project / "Main.sne"), saved);
    EXPECT_EQ(texts(), written) << "the agent's texts, not a text box's fallback";

    // The export: the agent names the game and fits its stage to the pane that showed it, so that the editor
    // and the standalone game draw it at one scale, and adds a Linux target; the game maker exports from the File menu.
    const std::string fitted = agent.Text(
        "set_project_settings", {{"title", "Tapper"}, {"stageWidth", first.width}, {"stageHeight", first.height}});
    ASSERT_NE(fitted.find(R"("stageWidth":)" + std::to_string(first.width)), std::string::npos) << fitted;
    const std::string target = agent.Text("create_export_target", {{"type", "Linux"}, {"name", "Linux"}});
    ASSERT_NE(target.find(R"("type":"Linux")"), std::string::npos) << target;
    // Saved, so that the export does not stop to ask.
    ASSERT_EQ(agent.Text("save_scene"), "OK");
    const std::filesystem::path games = mHome / "Games";
    ExportForFirstTarget(window, games);
    const std::filesystem::path game = games / "Tapper" / "Tapper";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_regular_file(game); }, 1200)) << editor.Log();
    ASSERT_EQ(agent.Text("play_start"), "Play mode started.");
    const Json played = agent.Call("take_screenshot");
    ASSERT_EQ(agent.Text("play_stop"), "Play mode stopped.");
    ASSERT_TRUE(played.contains("content") && played["content"][0]["type"] == "image") << played.dump().substr(0, 400);
    const std::string playedData = played["content"][0]["data"];
    const Picture inEditor = Decode(KS::Base64Decode(playedData.data(), playedData.size()));

    // As a player runs it, headless: its first frame is the editor's, but for what the package's lossy images cost.
    const std::filesystem::path standaloneShot = mHome / "standalone.png";
    std::string output;
    EXPECT_TRUE(PlayHeadless(game, 1, standaloneShot, output)) << output;
    EXPECT_NE(output.find("Playing Main.sne"), std::string::npos) << output;
    const Picture standalone = Decode(ReadAll(standaloneShot));
    const Difference difference = Compare(inEditor, standalone);
    EXPECT_GE(difference.worst, 0) << "the editor's " << inEditor.width << " x " << inEditor.height
                                   << ", the standalone's " << standalone.width << " x " << standalone.height;
    EXPECT_LE(difference.worst, kLossyImageCost)
        << "at " << difference.column << ", " << difference.row;
    std::printf("The standalone's first frame: worst channel difference %d\n", difference.worst);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - session).count();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    std::printf("The agent's session: %.1f s, %zu tools/call round trips, p50 %.1f ms, p99 %.1f ms\n", seconds,
                agent.RoundTrips().size(), Percentile(agent.RoundTrips(), 0.5) * 1000,
                Percentile(agent.RoundTrips(), 0.99) * 1000);
}
