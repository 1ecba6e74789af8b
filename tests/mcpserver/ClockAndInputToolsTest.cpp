/*
 * Drives the clock, virtual button and virtual axis tools through the server and compares whole
 * answer texts, for accepted and refused calls alike. Changes go mainly through Expect, which
 * reloads the project after a successful one, so a later step works on what the file gave back.
 * The steps of a test build on each other: indexes, names and masks carry over from one call to
 * the next. Where an answer cannot show a value, such as an axis's flag or the last undo step, the
 * tests ask the editor's API directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/UndoCommands.h"
#include "api/VirtualInputCommands.h"
#include "input/InputCodes.h"
#include "mcpserver/ClientToolsFixture.h"

namespace KS {

namespace {

using ClockAndInputToolsTest = ClientToolsFixture;

// Starts with a newline because a test puts its own first line in front. kTypeWhy works the same
// way, while kController is a whole answer.
constexpr const char* kDefaultClock =
    "\nWhy: Clock 0 is the default clock and cannot be changed or removed. Other clocks are numbered from 1 and "
    "renumber when one is removed.\nFix: Read the current clock indexes with get_project_settings.";
constexpr const char* kController =
    "USER_ERROR: 'controller' must be 1 to 4.\nWhy: Virtual buttons and axes read one of four controllers, numbered "
    "from 1.\nFix: Pass 1, 2, 3 or 4.";
constexpr const char* kTypeWhy =
    "\nWhy: Each project setting has a fixed type, shown by get_project_settings.\nFix: Pass the value in the form "
    "get_project_settings returns it.";

} // namespace

TEST_F(ClockAndInputToolsTest, ClocksAreAddedRenamedAndRemovedByIndex)
{
    const std::string noClock = std::string("USER_ERROR: 'index' must name a clock other than the default one.") +
                                kDefaultClock;
    // A null name counts as empty, and the text is copied so that the later comparison does not
    // depend on the pointer.
    const char* undoBefore = GetLastUndoOperation();
    const std::string undoName = undoBefore != nullptr ? undoBefore : "";
    // 0.1 has no exact 32-bit form, so the answer shows the nearest float written out as a double.
    Expect("create_clock", {{"name", "Slow"}, {"timeScale", 0.1}},
           R"({"clocks":[{"index":0,"name":"Default","timeScale":1.0},)"
           R"({"index":1,"name":"Slow","timeScale":0.10000000149011612}]})");
    Expect("create_clock", {{"name", "Fast"}},
           R"({"clocks":[{"index":0,"name":"Default","timeScale":1.0},)"
           R"({"index":1,"name":"Slow","timeScale":0.10000000149011612},{"index":2,"name":"Fast","timeScale":1.0}]})");
    // A negative scale is accepted, and the integer -2 comes back as -2.0.
    Expect("create_clock", {{"name", "Stopped"}, {"timeScale", -2}},
           R"({"clocks":[{"index":0,"name":"Default","timeScale":1.0},)"
           R"({"index":1,"name":"Slow","timeScale":0.10000000149011612},{"index":2,"name":"Fast","timeScale":1.0},)"
           R"({"index":3,"name":"Stopped","timeScale":-2.0}]})");
    const std::string four = Text(Call("get_project_settings"));
    Expect("create_clock", mcp::json::object(), "USER_ERROR: A new clock needs a 'name'.");
    Expect("create_clock", {{"name", ""}}, "USER_ERROR: A new clock needs a 'name'.");
    // 1e39 is a valid double but lies beyond the float limit of about 3.4e38, so it is refused
    // instead of becoming infinity.
    Expect("create_clock", {{"name", "Huge"}, {"timeScale", 1e39}},
           "USER_ERROR: 'timeScale' is too large for a clock.\nWhy: A clock's time scale is stored as a 32-bit "
           "float, which holds at most about 3.4e38.\nFix: Pass a time scale such as 0.5, 1 or 2.");
    Expect("create_clock", {{"name", "Slow"}, {"timeScale", "2"}},
           std::string("USER_ERROR: 'timeScale' must be a number.") + kTypeWhy);
    // With clocks 0 to 3 present, 0 is the default, -1 and 4 lie just outside, and 4294967297 is
    // 2^32 + 1, which would pass as clock 1 if cut to 32 bits. The null entry stands for leaving
    // 'index' out.
    for (const mcp::json& index : {mcp::json(0), mcp::json(-1), mcp::json(4), mcp::json(4294967297ull), mcp::json()}) {
        mcp::json arguments = mcp::json::object();
        if (!index.is_null()) {
            arguments["index"] = index;
        }
        Expect("delete_clock", arguments, noClock);
        arguments["name"] = "X";
        Expect("update_clock", arguments, noClock);
    }
    // 1.0 is a JSON float, so it is refused although its value is whole.
    Expect("update_clock", {{"index", 1.0}}, std::string("USER_ERROR: 'index' must be an integer.") + kTypeWhy);
    Expect("update_clock", {{"index", 1}, {"name", ""}}, "USER_ERROR: A clock's 'name' cannot be empty.");
    Expect("update_clock", {{"index", 1}, {"timeScale", -1e39}},
           "USER_ERROR: 'timeScale' is too large for a clock.\nWhy: A clock's time scale is stored as a 32-bit "
           "float, which holds at most about 3.4e38.\nFix: Pass a time scale such as 0.5, 1 or 2.");
    EXPECT_EQ(Text(Call("get_project_settings")), four) << "nothing refused changed anything";
    // Nothing to change still saves and answers.
    ASSERT_FALSE(IsError(Call("update_clock", {{"index", 3}})));
    Expect("update_clock", {{"index", 2}, {"name", "Quick"}, {"timeScale", 0}},
           R"({"clocks":[{"index":0,"name":"Default","timeScale":1.0},)"
           R"({"index":1,"name":"Slow","timeScale":0.10000000149011612},{"index":2,"name":"Quick","timeScale":0.0},)"
           R"({"index":3,"name":"Stopped","timeScale":-2.0}]})");
    // Removing clock 1 moves Quick from 2 to 1 and Stopped from 3 to 2, so indexes read earlier no
    // longer fit.
    Expect("delete_clock", {{"index", 1}},
           R"({"clocks":[{"index":0,"name":"Default","timeScale":1.0},{"index":1,"name":"Quick","timeScale":0.0},)"
           R"({"index":2,"name":"Stopped","timeScale":-2.0}]})");
    const char* undoAfter = GetLastUndoOperation();
    EXPECT_EQ(std::string(undoAfter != nullptr ? undoAfter : ""), undoName) << "clock edits are no undo steps";
}

TEST_F(ClockAndInputToolsTest, VirtualButtonsTakeNamesFromTheirTables)
{
    const std::string jump = Created("create_virtual_button", {{"name", "Jump"}});
    EXPECT_EQ(Text(Call("update_virtual_button", {{"identifier", jump}})),
              R"({"identifier":")" + jump +
                  R"(","name":"Jump","controller":1,"buttons":[],"keys":[],"mouseButtons":[],"requireAllButtons":false})");
    std::string keys;
    // The refusal lists the 60 names at indexes 0 to 59, so the expected text is built from the
    // same table.
    for (int key = 0; key < 60; ++key) {
        keys += std::string(key == 0 ? "" : ", ") + "\"" + KEYCODE_NAMES[key] + "\"";
    }
    const std::string badKey = "' is not a valid entry for 'keys'.\nWhy: 'keys' is a list of names from a fixed set. "
                               "It replaces the whole list.\nFix: Use names from: " + keys + ".";
    struct Case {
        mcp::json arguments;
        std::string answer;  // the whole text
    };
    const std::string id = R"({"identifier":")" + jump + R"(","name":)";
    // The cases run in order on one button. The first passes Space twice, in different case and
    // before Left Arrow; the answer holds it once, in the table's spelling and order. The second
    // leaves out 'keys' and 'mouseButtons', which keep their values, while the empty 'buttons'
    // list clears its own. The name with a trailing null byte is six characters long, so it must
    // not match Space as a C string would. 4294967297 would be controller 1 if cut to 32 bits.
    const Case cases[] = {
        {{{"keys", {"space", "LEFT ARROW", "Space"}}, {"mouseButtons", {"right"}}, {"buttons", {"a", "Dpad Start"}}},
         id + R"("Jump","controller":1,"buttons":["A","Dpad Start"],"keys":["Left Arrow","Space"],)"
              R"("mouseButtons":["Right"],"requireAllButtons":false})"},
        {{{"buttons", mcp::json::array()}, {"controller", 4}, {"requireAllButtons", true}, {"name", "Leap"}},
         id + R"("Leap","controller":4,"buttons":[],"keys":["Left Arrow","Space"],"mouseButtons":["Right"],)"
              R"("requireAllButtons":true})"},
        {{{"keys", {"F1"}}}, "USER_ERROR: 'F1" + badKey},
        {{{"keys", {"A", "INVALID"}}}, "USER_ERROR: 'INVALID" + badKey},
        {{{"keys", {std::string("Space\0", 6)}}}, "USER_ERROR: 'Space\\u0000" + badKey},
        {{{"keys", "Space"}}, std::string("USER_ERROR: 'keys' must be a list of names.") + kTypeWhy},
        {{{"controller", 0}}, kController},
        {{{"controller", 5}}, kController},
        {{{"controller", 4294967297ull}}, kController},
        {{{"controller", "2"}}, std::string("USER_ERROR: 'controller' must be an integer.") + kTypeWhy},
        {{{"name", ""}}, "USER_ERROR: A virtual button needs a non-empty 'name'."},
    };
    for (const Case& test : cases) {
        mcp::json arguments = test.arguments;
        arguments["identifier"] = jump;
        Expect("update_virtual_button", arguments, test.answer);
    }
    // The bad 'controller' goes along to show that the identifier is checked first: the answer
    // names the identifier alone.
    for (const char* identifier : {"0", "", "x12", "12345"}) {
        Expect("update_virtual_button", {{"identifier", identifier}, {"controller", "bad"}},
               std::string("USER_ERROR: '") + identifier +
                   "' is not a virtual button identifier.\nWhy: Project items are addressed by the 64-bit identifier "
                   "get_project_settings returns, passed as a string.\nFix: Read the current identifiers with "
                   "get_project_settings.");
    }
    // Leading blanks and trailing text are read past, as strtoull reads them.
    EXPECT_FALSE(IsError(Call("update_virtual_button", {{"identifier", "  " + jump + "abc"}})));
    // A mask set by hand reads by its table, bits past the table left out.
    SetVirtualButtonButtons(std::stoull(jump), 0, (uint64_t(1) << 0) | (uint64_t(1) << 36) | (uint64_t(1) << 61), 0);
    // Bits 0 and 36 come back as A and Shift, while bit 61 lies past index 59, the last of the 60
    // names, and is dropped.
    EXPECT_NE(Text(Call("get_project_settings")).find(R"("keys":["A","Shift"])"), std::string::npos);
    Expect("delete_virtual_button", {{"identifier", jump}}, "OK");
    // Expect has reloaded the project by now, so the count comes from the file.
    EXPECT_EQ(GetVirtualButtonCount(), 0);
}

TEST_F(ClockAndInputToolsTest, VirtualAxesKeepTheirFlag)
{
    const std::string axis = Created("create_virtual_axis", {{"name", "Walk"}, {"controller", 2}, {"axes", {"mouse x"}}});
    EXPECT_EQ(Text(Call("update_virtual_axis", {{"identifier", axis}})),
              R"({"identifier":")" + axis + R"(","name":"Walk","controller":2,"axes":["Mouse X"]})");
    // The flag is not part of the tool's answer, so it is set through the API, with the other
    // values passed back as they were read.
    const char* name = nullptr;
    int controller = 0;
    bool flag = false;
    uint64_t sources = 0;
    GetVirtualAxisInfo(std::stoull(axis), &name, &controller, &flag, &sources);
    SetVirtualAxisInfo(std::stoull(axis), name, controller, true, sources);
    Expect("update_virtual_axis", {{"identifier", axis}, {"name", ""}},
           "USER_ERROR: A virtual axis needs a non-empty 'name'.");
    Expect("update_virtual_axis", {{"identifier", axis}, {"axes", {"Left Stick Y", "Touch Stick Y"}}, {"name", "Run"}},
           R"({"identifier":")" + axis + R"(","name":"Run","controller":2,"axes":["Left Stick Y","Touch Stick Y"]})");
    // Read after the reload in Expect, so the flag has come through both the update and the file.
    GetVirtualAxisInfo(std::stoull(axis), &name, &controller, &flag, &sources);
    EXPECT_TRUE(flag) << "the axis's flag survives an update";
    // A button's identifier is a real one but of the wrong kind, so the axis tool refuses it.
    const std::string button = Created("create_virtual_button", {{"name", "Jump"}});
    Expect("delete_virtual_axis", {{"identifier", button}},
           "USER_ERROR: '" + button +
               "' is not a virtual axis identifier.\nWhy: Project items are addressed by the 64-bit identifier "
               "get_project_settings returns, passed as a string.\nFix: Read the current identifiers with "
               "get_project_settings.");
    Expect("delete_virtual_axis", {{"identifier", axis}}, "OK");
}

TEST_F(ClockAndInputToolsTest, AnItemChangeNotWrittenSaysSo)
{
    BlockProjectFile();
    // Call is used directly because Expect would read the project file, and its path is a folder
    // at this moment.
    const mcp::json reply = Call("create_clock", {{"name", "Slow"}});
    UnblockProjectFile();
    EXPECT_TRUE(IsError(reply));
    EXPECT_EQ(Text(reply), kNotWritten);
}

} // namespace KS
