/*
 * Checks what the MCP server says about itself and how it vets what it offers: the initialize
 * answer, the schema check at start, the batch schema, the name lists and the special-case rows.
 * Tests on the fixture reach a live server through a client on mPort; the others call the
 * functions directly. Schema problems are reported in the log, so a LogLines object has to stand
 * before the call under test and is read afterwards. Several answers are compared as dumped text,
 * which pins the order of the keys as well as their content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "core/NameTable.h"
#include "input/InputCodes.h"
#include "mcp/server.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/McpServerFixture.h"
#include "mcpserver/McpTestClient.h"
#include "mcpserver/ServerIdentity.h"
#include "mcpserver/SpecialCases.h"
#include "mcpserver/ToolSchema.h"
#include "panes/AchievementsPane.h"
#include "panes/ProjectSettingsPane.h"

namespace KS {

namespace {

// The engine's log lines while it stands, without the source place in front.
class LogLines {
public:
    // The lambda captures nothing and writes to a static list, so the list is emptied here to keep
    // an earlier object's lines out. Two objects must not overlap: the second would clear the
    // first one's lines, and its destructor would detach the logger for both.
    LogLines()
    {
        sLines.clear();
        SetLoggerCallbacks([](const char* line) { sLines.emplace_back(line); }, nullptr);
    }
    ~LogLines() { SetLoggerCallbacks(nullptr, nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Each line is cut at its first "MCP: ", which drops whatever stands before it. A line without
    // that mark is kept whole, so an unrelated log line also breaks an exact comparison.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const std::string& line : sLines) {
            const size_t start = line.find("MCP: ");
            messages.push_back(start == std::string::npos ? line : line.substr(start));
        }
        return messages;
    }

private:
    static std::vector<std::string> sLines;
};

std::vector<std::string> LogLines::sLines;

const char kFirstParagraph[] = "Kestrine is a 2D game engine and editor. You drive the EDITOR here.";
const char kLastParagraph[] =
    "To debug gameplay, read get_log: it records the events and actions the running (or most recent) play session "
    "executed -- Start/Trigger/Click/etc. plus Error -- so you can confirm what actually ran instead of guessing. It "
    "omits high-volume Idle events by default; request them via the tags parameter, and use aroundIndex to read "
    "unfiltered context around an entry of interest.";

using ServerIdentityTest = McpServerFixture;

} // namespace

TEST_F(ServerIdentityTest, InitializeAnswersTheEditorsNameVersionInstructionsAndCapabilities)
{
    McpTestClient client(mPort);
    const mcp::json reply = client.Connect();
    ASSERT_FALSE(reply.is_null());
    const mcp::json& result = reply["result"];
    EXPECT_EQ(result["serverInfo"].dump(), R"({"version":"1.0.0","name":"Kestrine MCP Server"})");
    EXPECT_EQ(result["capabilities"].dump(), R"({"tools":{},"resources":{}})");
    const std::string instructions = result["instructions"].get<std::string>();
    EXPECT_EQ(instructions, ServerIdentity::Instructions());
    // Five paragraphs, one empty line between each two, none after the last.
    size_t breaks = 0;
    // The search goes on behind both newlines, so three in a row count as one break, not two.
    for (size_t at = instructions.find("\n\n"); at != std::string::npos; at = instructions.find("\n\n", at + 2)) {
        ++breaks;
    }
    EXPECT_EQ(breaks, 4u);
    EXPECT_EQ(instructions.find('\n'), std::string(kFirstParagraph).size());
    // A last match at exactly size minus length means the text ends with this paragraph, without a
    // trailing newline.
    EXPECT_EQ(instructions.rfind(kLastParagraph), instructions.size() - std::string(kLastParagraph).size());
    // The breaks on both sides belong to the searched text, so the sentences must form a paragraph
    // of their own.
    EXPECT_NE(instructions.find("\n\n64-bit identifiers (object and sub-sequence references) are always passed as "
                                "strings; a JSON number would lose precision. Field entries whose metadata has "
                                "requires64BitString expect a string value.\n\n"),
              std::string::npos);
}

// The check walks down through "properties" and "items" and adds each step to the path it was
// given, so the last case ends at schema/properties/objects/items/properties/name. An empty object
// passes as a schema. One bad child doesn't end the walk: b and c are both logged, and "items" is
// still checked beside a "properties" that is no object.
TEST(ToolSchemaTest, ValidationLogsEverySchemaThatIsNoObjectAndEveryPropertiesThatIsNone)
{
    struct Case {
        const char* schema;
        std::vector<std::string> messages;
    };
    const std::string noObject = "MCP: tool 't' has an invalid input schema at ";
    const std::string strict = ". Strict clients will reject this tool.";
    const Case cases[] = {
        {"{}", {}},
        {R"({"type":"object","properties":{"a":{"type":"array","items":{}},"v":{}}})", {}},
        {R"({"type":"object","properties":{"a":{"type":"array","items":"string"}}})",
         {noObject + "schema/properties/a/items: expected a schema object, got string" + strict}},
        {R"({"properties":{"b":[1],"c":null}})",
         {noObject + "schema/properties/b: expected a schema object, got array" + strict,
          noObject + "schema/properties/c: expected a schema object, got null" + strict}},
        {R"({"properties":"none","items":true})",
         {"MCP: tool 't' has a non-object 'properties' at schema.",
          noObject + "schema/items: expected a schema object, got boolean" + strict}},
        {R"({"properties":{"objects":{"items":{"properties":{"name":7}}}}})",
         {noObject + "schema/properties/objects/items/properties/name: expected a schema object, got number" +
          strict}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        // Made anew for each case, so a case that expects no messages isn't failed by those of the
        // case before.
        LogLines log;
        ValidateToolSchema("t", "schema", mcp::json::parse(c.schema));
        EXPECT_EQ(LogLines::Messages(), c.messages);
    }
}

// The second server asks for the port that the fixture's server already holds. The expected
// messages also fix the order inside Start: the schemas are checked first, then the port is tried,
// so the complaint about 'odd' appears even though the server never runs.
TEST_F(ServerIdentityTest, StartChecksEverySchemaOfTheCatalogueAndATakenPortLeavesTheServerStopped)
{
    // Declared before the server that is built on it, so it is destroyed after it.
    EditorUI editor;
    MCPServer second(editor, [](mcp::server& server, const CatalogueDescriptions&) {
        // Each inner pair begins with a string, so the braces build a JSON object. Its
        // "properties" is a string to trip the check.
        const mcp::json schema = {{"type", "object"}, {"properties", "x"}};
        server.register_tool(mcp::tool{"odd", "", schema}, [](const mcp::json&, const std::string&) {
            return mcp::json();
        });
    });
    LogLines log;
    EXPECT_FALSE(second.Start(mPort));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(second.GetUnopenedPort(), mPort);
    EXPECT_EQ(LogLines::Messages(),
              (std::vector<std::string>{"MCP: tool 'odd' has a non-object 'properties' at schema.",
                                        "MCP: port " + std::to_string(mPort) +
                                            " could not be opened; the MCP server is not running"}));
    // The first keeps its clients.
    McpTestClient client(mPort);
    EXPECT_FALSE(client.Connect().is_null());
    second.Stop();
    // Stop sets the remembered port back to 0, even on a server that never ran.
    EXPECT_EQ(second.GetUnopenedPort(), 0);
}

// The first flag adds "typeID" to an item and the second adds "index"; with both set, "typeID"
// comes first.
TEST(ToolSchemaTest, TheBatchItemsSchemaHoldsTheAskedKeysInOrderAndValidates)
{
    const char* withBoth =
        R"({"items":{"type":"array","items":{"type":"object","properties":{"typeID":{"type":"integer"},)"
        R"("index":{"type":"integer"},"fields":{"type":"array","items":{"type":"object","properties":{)"
        R"("fieldID":{"type":"integer"},"value":{}}}}}}}})";
    EXPECT_EQ(ItemsArraySchema(true, true).dump(), withBoth);
    const mcp::json actions = ItemsArraySchema(false, true);
    // This refers into actions, which is why that schema is kept in a variable. A temporary would
    // be gone by the next line.
    const mcp::json& item = actions["items"]["items"]["properties"];
    EXPECT_FALSE(item.contains("typeID"));
    EXPECT_EQ(item.begin().key(), "index");
    EXPECT_FALSE(ItemsArraySchema(true, false)["items"]["items"]["properties"].contains("index"));
    LogLines log;
    // Placed one level down, so the walk has to pass the array, its items and the inner "fields"
    // array to reach the empty "value" schema.
    mcp::json schema = {{"type", "object"}, {"properties", {{"components", ItemsArraySchema(true, true)}}}};
    ValidateToolSchema("update_components", "schema", schema);
    EXPECT_TRUE(LogLines::Messages().empty());
}

TEST(NameTablesTest, DescriptionsJoinTheTablesQuotedAndTheLookupTakesOnlyExactText)
{
    const CatalogueDescriptions descriptions = CatalogueDescriptions::Build();
    EXPECT_EQ(descriptions.originLocation, R"(One of: "Bottom Left", "Center")");
    EXPECT_EQ(descriptions.exportTargetType, R"(One of: "Linux", "Windows", "Web", "Console", "KestrineHub")");
    EXPECT_EQ(descriptions.createAchievementType,
              R"(One of: "All or Nothing", "Percentage", "Incremental" (default "All or Nothing"))");
    EXPECT_EQ(descriptions.mouseButtons, R"(Mouse buttons, from: "Left", "Right", "Middle")");
    // 60 keys, no "INVALID".
    const std::string& keys = descriptions.keys;
    // A search from the back that starts at 0 can only match at the front, so this means "begins
    // with".
    EXPECT_EQ(keys.rfind(R"(Keyboard keys, from: "A", "B", )", 0), 0u);
    EXPECT_EQ(keys.substr(keys.size() - std::string(R"("Escape", "Backspace")").size()), R"("Escape", "Backspace")");
    // Two quotes for each name: 60 names give 120.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '"'), 120);
    EXPECT_EQ(descriptions.controllerButtons.find("INVALID"), std::string::npos);
    // The 13 characters of the name and its two quotes make 15.
    EXPECT_EQ(descriptions.controllerAxes.substr(descriptions.controllerAxes.size() - 15), R"("Touch Stick Y")");

    EXPECT_STREQ(ProjectSettingsPane::RESIZE_BEHAVIOR_NAMES[0], "Dont Resize");
    // The lookup minds upper and lower case, and the table itself is uneven: "Dpad Right" but
    // "DPad Up". The other spelling of either one gives -1.
    EXPECT_EQ(FindName(CONTROLLER_BUTTON_NAMES, kControllerButtonCount, "Dpad Right"), kButtonDPadRight);
    EXPECT_EQ(FindName(CONTROLLER_BUTTON_NAMES, kControllerButtonCount, "DPad Right"), -1);
    EXPECT_EQ(FindName(CONTROLLER_BUTTON_NAMES, kControllerButtonCount, "DPad Up"), kButtonDPadUp);
    EXPECT_EQ(FindName(CONTROLLER_BUTTON_NAMES, kControllerButtonCount, "Dpad Up"), -1);
    // The engine's tables end in "INVALID", which is no name within the count.
    EXPECT_EQ(FindName(MOUSE_BUTTON_NAMES, kMouseButtonCount, "INVALID"), -1);
    EXPECT_EQ(FindName(AchievementsPane::TYPE_NAMES, AchievementsPane::kTypeCount, "Incremental"), 2);
    EXPECT_EQ(FindName(AchievementsPane::TYPE_NAMES, AchievementsPane::kTypeCount, nullptr), -1);

    // A null entry leaves no gap or extra comma in the joined text, yet it keeps its place in the
    // count: "c" is found at 2, not 1.
    const char* const gappy[] = {"a", nullptr, "c"};
    EXPECT_EQ(JoinQuoted(gappy, 3), R"("a", "c")");
    EXPECT_EQ(JoinQuoted(gappy, 0), "");
    EXPECT_EQ(FindName(gappy, 3, "c"), 2);
}

TEST(SpecialCasesTest, TheFourRowsSayHowToMakeOrReadTheirTypes)
{
    const SpecialCase* button = FindSpecialCase('BUTT');
    // An ASSERT, because the lines below read through the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->directlyInsertable);
    EXPECT_NE(std::string(button->insertVia).find("'Button Object'"), std::string::npos);
    EXPECT_FALSE(FindSpecialCase('HTRG')->directlyInsertable);
    EXPECT_TRUE(FindSpecialCase('ATTR')->commonlyMisunderstood);
    // insertVia can be null, as in this row, which explains itself through its notes. Test it
    // before making a string of it.
    EXPECT_EQ(FindSpecialCase('FRAN')->insertVia, nullptr);
    EXPECT_NE(std::string(FindSpecialCase('FRAN')->notes).find("set_frame_animation"), std::string::npos);
    // A type without a row answers null, so a caller has to check before reading any field.
    EXPECT_EQ(FindSpecialCase('TEXT'), nullptr);
}

} // namespace KS
