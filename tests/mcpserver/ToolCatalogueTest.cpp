/*
 * Holds the tool catalogue that clients see to a stored copy and to a set of rules of its own. The
 * tests ask the fixture's running server with tools/list or a tool call and inspect the JSON that
 * comes back. The stored copy catches any changed byte, while the other tests spell out what must
 * stay true even when that copy is written anew: name order, required arguments, property order
 * and the refusal of unknown arguments.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "mcpserver/CatalogueFixture.h"
#include "mcpserver/ToolCatalogue.h"
#include "support/EditorTestRoot.h"
#include "api/HostInterface.h"

namespace KS {

namespace {

constexpr const char* kGolden = KS_TEST_SOURCE_DIR "/mcp/golden/tools-list.json";

class ToolCatalogueTest : public CatalogueFixture {
protected:
    // Falls back to an empty array when the request failed, because a const JSON object must not
    // be indexed with a key it lacks.
    mcp::json Tools()
    {
        const mcp::json reply = Request("tools/list");
        return reply.contains("result") ? reply["result"]["tools"] : mcp::json::array();
    }
    mcp::json Schema(const std::string& tool)
    {
        for (const mcp::json& listed : Tools()) {
            if (listed["name"] == tool) {
                return listed["inputSchema"];
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ToolCatalogueTest, ToolsListAnswersTheGoldenCatalogueInNameOrder)
{
    const mcp::json reply = Request("tools/list");
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    const std::string bytes = reply["result"].dump();
    // Setting this variable to anything, even nothing, rewrites the stored copy from the current
    // answer. The comparison below then reads that same text back, so such a run accepts the
    // catalogue as it is; look through the changed file before keeping it.
    if (std::getenv("KS_WRITE_GOLDEN") != nullptr) {
        std::ofstream(kGolden, std::ios::binary) << bytes;
    }
    std::ifstream in(kGolden, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration. A file that can't be opened gives an empty text.
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(EditorTestRoot::Difference(golden, bytes), "");

    const mcp::json& tools = reply["result"]["tools"];
    // Adding or removing a tool means changing this number as well as the stored copy.
    ASSERT_EQ(tools.size(), 75u);
    EXPECT_EQ(tools.front()["name"], "add_actions");
    EXPECT_EQ(tools.back()["name"], "update_virtual_button");
    for (size_t index = 0; index < tools.size(); ++index) {
        const mcp::json& tool = tools[index];
        if (index > 0) {
            // Strictly less, so the names are sorted and no name appears twice.
            EXPECT_LT(tools[index - 1]["name"].get<std::string>(), tool["name"].get<std::string>());
        }
        EXPECT_FALSE(tool["description"].get<std::string>().empty()) << tool["name"];
        EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool["name"];
    }
    // One entry is written out in full, so its wording and key order are held even in a run that
    // rewrites the stored copy. "properties" stands before "type" in the schema, and the dump has
    // to keep it there.
    const std::string openScene =
        R"({"name":"open_scene","description":"Open a scene, the same as File > Open Scene but without prompting. )"
        R"(Unsaved changes in the current scene are discarded, so call save_scene first to keep them.",)"
        R"("inputSchema":{"properties":{"filename":{"type":"string","description":"Project-local path of the .sne )"
        R"(scene, as get_project_files lists it"}},"type":"object","required":["filename"]}})";
    EXPECT_NE(bytes.find(openScene), std::string::npos);
}

// The schemas are checked during Start, and the fixture's server is already running. It is
// therefore stopped and started again with the logger attached.
TEST_F(ToolCatalogueTest, EverySchemaPassesTheStartCheck)
{
    mServer->Stop();
    // Static, because the callback captures nothing. It outlives the test, so it is cleared in
    // case the test is repeated in one process.
    static std::vector<std::string> lines;
    lines.clear();
    SetLoggerCallbacks([](const char* line) { lines.emplace_back(line); }, nullptr);
    // Port 0 by convention asks the system for any free port, so no fixed number can be in the
    // way.
    EXPECT_TRUE(mServer->Start(0));
    SetLoggerCallbacks(nullptr, nullptr);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("MCP: "), std::string::npos) << line;
    }
}

TEST_F(ToolCatalogueTest, TheSchemasKeepTheCataloguesOwnShapes)
{
    // Fetched once and searched by the lambda below, which saves a request for each lookup. An
    // unknown name gives a null value, so it fails a comparison with a real schema.
    const mcp::json tools = Tools();
    const auto schema = [&](const std::string& name) {
        for (const mcp::json& tool : tools) {
            if (tool["name"] == name) {
                return tool["inputSchema"];
            }
        }
        return mcp::json();
    };
    // Tools without arguments carry only the type, with no empty "properties" or "required" beside
    // it.
    for (const char* bare : {"get_scene_path", "new_scene", "get_project_settings", "take_screenshot", "play_start",
                             "play_stop", "play_pause", "play_resume", "play_step", "get_play_state",
                             "get_text_database_list"}) {
        EXPECT_EQ(schema(bare).dump(), R"({"type":"object"})") << bare;
    }
    // Two plain strings in braces make a JSON array here, not a key with its value, since an
    // object needs every element to be a pair. Arrays compare in order: remove_components lists
    // "components" first, add_components lists it second.
    const std::vector<std::pair<const char*, mcp::json>> required = {
        {"get_list_contents", {"listIdentifier"}},
        {"delete_list", {"listIdentifier"}},
        {"add_list_row", {"listIdentifier"}},
        {"add_list_column", {"listIdentifier"}},
        {"set_list_entry", {"listIdentifier"}},
        {"create_list", {"name"}},
        {"rename_list", {"listIdentifier", "name"}},
        {"remove_list_row", {"listIdentifier", "row"}},
        {"set_list_column_name", {"listIdentifier", "column", "name"}},
        {"get_text_database_value", {"key"}},
        {"remove_text_database_key", {"key"}},
        {"set_text_database_comment", {"key", "comment"}},
        {"rename_text_database_key", {"oldKey", "newKey"}},
        {"update_virtual_button", {"identifier"}},
        {"create_virtual_button", {"name"}},
        {"set_game_object_draw_order", {"layer"}},
        {"set_game_object_enabled", {"persistentIdentifier", "enabled"}},
        {"set_game_object_parent", {"persistentIdentifier"}},
        {"remove_components", {"components", "persistentIdentifier"}},
        {"add_components", {"persistentIdentifier", "components"}},
        {"update_components", {"persistentIdentifier", "components"}},
        {"add_to_scene", {"items"}},
    };
    for (const auto& [tool, names] : required) {
        EXPECT_EQ(schema(tool)["required"], names) << tool;
    }
    // These leave the key out altogether instead of giving an empty array. For
    // set_text_database_value neither argument could be required, because it takes either "key" or
    // "entries".
    for (const char* none : {"get_variable_list", "create_variable", "update_variable", "delete_variable",
                             "get_list_names", "get_text_database_list", "get_text_database_entries",
                             "set_text_database_value", "set_project_settings"}) {
        EXPECT_FALSE(schema(none).contains("required")) << none;
    }

    EXPECT_EQ(schema("remove_components")["properties"].begin().key(), "components");
    const mcp::json addToScene = schema("add_to_scene");
    EXPECT_EQ(addToScene["properties"].size(), 1u);
    EXPECT_EQ(addToScene["properties"]["items"]["items"]["required"], mcp::json({"type"}));
    // Copied into a variable of its own, so the loop over the "rect" keys below walks an object
    // that is still alive.
    const mcp::json frame =
        schema("set_frame_animation")["properties"]["sequences"]["items"]["properties"]["frames"]["items"]["properties"];
    EXPECT_EQ(frame.begin().key(), "holdTime");
    std::vector<std::string> rectKeys;
    for (const auto& key : frame["rect"]["properties"].items()) {
        rectKeys.push_back(key.key());
    }
    EXPECT_EQ(rectKeys, (std::vector<std::string>{"pivotX", "pivotY", "topLeftX", "topLeftY", "bottomRightX",
                                                  "bottomRightY"}));
    EXPECT_EQ(schema("set_frame_animation")["properties"]["sequences"]["items"]["required"], mcp::json({"name"}));
    // The second property. The iterator points into a temporary, so it has to be used up within
    // this one expression.
    EXPECT_EQ(std::next(schema("set_list_entry")["properties"].begin()).key(), "entries");
    const std::string type = schema("create_export_target")["properties"]["type"]["description"];
    // The 11 letters of the last name and its two quotes make 13; the same sum gives 11 for
    // "Backspace" below.
    EXPECT_EQ(type.substr(type.size() - 13), "\"KestrineHub\"");
    for (const char* buttons : {"create_virtual_button", "update_virtual_button"}) {
        const std::string keys = schema(buttons)["properties"]["keys"]["description"];
        EXPECT_EQ(keys.substr(0, 30), "Keyboard keys, from: \"A\", \"B\",") << buttons;
        EXPECT_EQ(keys.substr(keys.size() - 11), "\"Backspace\"") << buttons;
    }
}

// "tag" is a near miss for "tags". The refusal names the unknown argument at the front and ends
// with the complete list of accepted ones, so a new get_log parameter has to be added to this text
// too.
TEST_F(ToolCatalogueTest, AnUndeclaredArgumentIsRefusedBeforeTheBodyRuns)
{
    const mcp::json reply = Call("get_log", {{"tag", "Error"}});
    EXPECT_TRUE(IsError(reply));
    const std::string text = Text(reply);
    EXPECT_EQ(text.rfind("USER_ERROR: 'get_log' has no parameter 'tag'.", 0), 0u) << text;
    const std::string fix = "use one of: tags, text, limit, beforeIndex, aroundIndex, radius.";
    EXPECT_EQ(text.substr(text.size() - fix.size()), fix);
}

} // namespace KS
