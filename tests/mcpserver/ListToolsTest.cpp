/*
 * Exercises the list tools by name and compares their exact answers, mostly on one list with rows
 * of different widths. Tests create lists through the tools, keep the identifiers as text, and
 * read the contents back as JSON; the command API is called directly where a tool's answer does
 * not show the result, such as a stored name or a bound cell's value. Lists belong to a scope, the
 * scene unless a source is given, and the same scope has to go with each later call. Refusals are
 * kept in tables and followed by a check that the contents are as before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ListCommands.h"
#include "mcpserver/DataToolsFixture.h"
#include "mcpserver/ObjectIdentifiers.h"

namespace KS {

namespace {

// Tool arguments carry identifiers as text while the command API takes numbers, so the helpers
// return strings and Id converts them when a command needs one.
class ListToolsTest : public DataToolsFixture {
protected:
    // A new scene list: its identifier.
    std::string MakeList(const std::string& name, const mcp::json& scope = mcp::json::object())
    {
        // The scope is copied and extended, so a caller can use the same scope object again for
        // Contents and other calls.
        mcp::json arguments = scope;
        arguments["name"] = name;
        const std::string text = Answer("create_list", arguments);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The identifier follows the prefix, and TrailingNumber picks it up from the
        // end of the answer.
        EXPECT_EQ(text.rfind("Created list '" + name + "' with identifier: ", 0), 0u) << text;
        return std::to_string(TrailingNumber(text));
    }
    std::string Contents(const std::string& list, const mcp::json& scope = mcp::json::object())
    {
        mcp::json arguments = scope;
        arguments["listIdentifier"] = list;
        return Answer("get_list_contents", arguments);
    }
    // Rows of 3, 1 and 2 cells: [1, 0, 7], [2], [3, "x"].
    std::string RaggedList()
    {
        // Each added row starts with one cell, giving [1], [2] and [3]. Rows must exist before
        // cells can be set, because set_list_entry refuses a row outside the list.
        const std::string list = MakeList("Ragged");
        for (int value = 1; value <= 3; ++value) {
            EXPECT_EQ(Answer("add_list_row", {{"listIdentifier", list}, {"value", value}}), "OK");
        }
        // Writing column 2 of a row with one cell fills column 1 with 0, which is where the middle
        // cell of [1, 0, 7] comes from.
        EXPECT_EQ(Answer("set_list_entry", {{"listIdentifier", list}, {"row", 0}, {"column", 2}, {"value", 7}}),
                  "Set 1 list entry.");
        EXPECT_EQ(Answer("set_list_entry", {{"listIdentifier", list},
                                            {"row", 2},
                                            {"column", 1},
                                            {"entryType", "string"},
                                            {"stringValue", "x"}}),
                  "Set 1 list entry.");
        return list;
    }
    // Base 10 into 64 bits, the full width of an identifier. Text that does not start with a
    // number gives 0, the value the reorder call below uses for a folder.
    static uint64_t Id(const std::string& list) { return std::strtoull(list.c_str(), nullptr, 10); }
};

// Ends with the brace that closes the whole answer, so it can only be the last piece of an
// expected text. Values are stored as doubles, hence 1.0 for a 1 that was sent as an integer.
constexpr const char* kRaggedRows =
    R"("rows":[[{"type":"value","value":1.0},{"type":"value","value":0.0},{"type":"value","value":7.0}],)"
    R"([{"type":"value","value":2.0}],[{"type":"value","value":3.0},{"type":"string","value":"x"}]]})";

} // namespace

TEST_F(ListToolsTest, ReadersAnswerTheListsAsTheyAre)
{
    const std::string a = MakeList("A");
    const std::string b = MakeList("B");
    // An empty folder between the two lists in the display order.
    const uint64_t oldIDs[] = {Id(a), Id(b)};
    const char* oldNames[] = {"A", "B"};
    const uint64_t newIDs[] = {Id(a), 0, Id(b)};
    const char* newNames[] = {"A", "Empty", "B"};
    // The counts 2 and 3 must match the array lengths, as the arrays are passed as bare pointers.
    // The entry with identifier 0 is the folder.
    ReorderListDatabase(0, 0, oldIDs, oldNames, 2, newIDs, newNames, 3);
    // Proves that the folder is really there; otherwise its absence from the names below would
    // show nothing.
    ASSERT_EQ(GetListAndEmptyFoldersCount(0, 0), 3);
    const std::string ragged = RaggedList();
    // The folder is left out of the names, and the ragged list comes last because it was made
    // after the reorder. Its column count is that of its widest row, 3.
    EXPECT_EQ(Answer("get_list_names"), R"([{"name":"A","identifier":")" + a +
                                            R"(","rows":0,"columns":0},{"name":"B","identifier":")" + b +
                                            R"(","rows":0,"columns":0},{"name":"Ragged","identifier":")" + ragged +
                                            R"(","rows":3,"columns":3}])");
    // Columns that were never named still get an entry, so there are three empty names for a
    // widest row of three.
    EXPECT_EQ(Contents(ragged),
              R"({"name":"Ragged","identifier":")" + ragged + R"(","columnNames":["","",""],)" + kRaggedRows);
    // An identifier naming no list reads as the empty list, its text unchanged.
    EXPECT_EQ(Contents("99x"), R"({"name":"","identifier":"99x","columnNames":[],"rows":[]})");
    EXPECT_EQ(Answer("get_list_contents"), "USER_ERROR: Missing 'listIdentifier' parameter");
    // The lists above live in the scene, so the project scope has none.
    EXPECT_EQ(Answer("get_list_names", {{"source", "project"}}), "[]");
}

TEST_F(ListToolsTest, EditsChangeTheListAsTheCommandsDo)
{
    const std::string items = MakeList("items");
    // Names clash regardless of case: "Items" is stored as "Items (2)" beside "items". The answer
    // still quotes the name asked for, so the stored one has to be read through the command.
    const std::string text = Answer("create_list", {{"name", "Items"}});
    EXPECT_EQ(text.rfind("Created list 'Items' with identifier: ", 0), 0u) << text;
    EXPECT_STREQ(GetListName(TrailingNumber(text), 0, 0), "Items (2)");
    // An empty name is treated like a missing one.
    EXPECT_EQ(Answer("create_list", {{"name", ""}}), "USER_ERROR: Missing 'name' parameter");
    EXPECT_EQ(Answer("rename_list", {{"listIdentifier", items}}), "USER_ERROR: Missing 'name' parameter");
    EXPECT_EQ(Answer("rename_list", {{"listIdentifier", items}, {"name", "Things"}}), "OK");
    EXPECT_STREQ(GetListName(Id(items), 0, 0), "Things");

    const std::string list = RaggedList();
    // Makes the rows [9], [1, 0, 7], [2], [3, "x"], and the next call appends a fifth.
    EXPECT_EQ(Answer("add_list_row", {{"listIdentifier", list}, {"beforeRow", 0}, {"value", 9}}), "OK");
    EXPECT_EQ(Answer("add_list_row", {{"listIdentifier", list}, {"beforeRow", -5}}), "OK") << "negative appends";
    // Row 4 is the one just appended and row 0 is the 9, so the list is back to its three ragged
    // rows. The order matters: with row 0 removed first, only rows 0 to 3 would be left and row 4
    // would be refused.
    EXPECT_EQ(Answer("remove_list_row", {{"listIdentifier", list}, {"row", 4}}), "OK");
    EXPECT_EQ(Answer("remove_list_row", {{"listIdentifier", list}, {"row", 0}}), "OK");
    // Row widths go from 3, 1 and 2 to 4, 2 and 3, each gaining a zero. The widest is now 4, so
    // the name goes to index 3 and the three before it become "1", "2" and "3".
    EXPECT_EQ(Answer("add_list_column", {{"listIdentifier", list}, {"name", "Last"}}), "OK");
    EXPECT_EQ(Contents(list), R"({"name":"Ragged","identifier":")" + list + R"(","columnNames":["1","2","3","Last"],)" +
                                  R"("rows":[[{"type":"value","value":1.0},{"type":"value","value":0.0},)" +
                                  R"({"type":"value","value":7.0},{"type":"value","value":0.0}],)" +
                                  R"([{"type":"value","value":2.0},{"type":"value","value":0.0}],)" +
                                  R"([{"type":"value","value":3.0},{"type":"string","value":"x"},)" +
                                  R"({"type":"value","value":0.0}]]})")
        << "each row lengthened at its own end, the name at the widest count less one, the names before it numbers";

    // Header names: the missing ones become their numbers.
    const std::string header = MakeList("Header");
    // Naming index 1 of a list without columns also creates index 0, which becomes "1".
    EXPECT_EQ(Answer("set_list_column_name", {{"listIdentifier", header}, {"column", 1}, {"name", "b"}}), "OK");
    // There are no rows to lengthen, so the widest count stays at the two names and the new name
    // goes to index 2 - 1 = 1, replacing "b".
    EXPECT_EQ(Answer("add_list_column", {{"listIdentifier", header}, {"name", "second"}}), "OK");
    // Index 4 lies past the two names, so indexes 2 and 3 are filled with "3" and "4".
    EXPECT_EQ(Answer("set_list_column_name", {{"listIdentifier", header}, {"column", 4}, {"name", "e"}}), "OK");
    EXPECT_EQ(Contents(header), R"({"name":"Header","identifier":")" + header +
                                    R"(","columnNames":["1","second","3","4","e"],"rows":[]})");
    EXPECT_EQ(Answer("delete_list", {{"listIdentifier", header}}), "OK");
    // A deleted identifier gives a null name, not an empty one.
    EXPECT_EQ(GetListName(Id(header), 0, 0), nullptr);
}

TEST_F(ListToolsTest, CellsAreValidatedWholeBeforeAnyIsWritten)
{
    const std::string list = RaggedList();
    const std::string before = Contents(list);
    struct Case {
        mcp::json arguments;
        std::string answer;
    };
    // Errors call a cell "entries[i]" in the array form and "The entry" in the single form. In the
    // first case the 5 is valid but must not be written, as the cell after it is bad. A row of
    // 1e12 does not fit an int and is refused as not numeric. The widest row has 3 cells, so
    // columns may run to 3 + 256 - 1 = 258, and 259 is the first one refused.
    const Case cases[] = {
        {{{"entries", {{{"row", 0}, {"column", 0}, {"value", 5}}, {{"row", 0}, {"column", 1}}}}},
         "USER_ERROR: entries[1] is missing a numeric 'value' for entry type 'value'."},
        {{{"row", 0}, {"column", 0}}, "USER_ERROR: The entry is missing a numeric 'value' for entry type 'value'."},
        {{{"entries", {{{"column", 0}, {"value", 1}}}}}, "USER_ERROR: entries[0] is missing a numeric 'row'."},
        {{{"row", 1e12}, {"column", 0}, {"value", 1}}, "USER_ERROR: The entry is missing a numeric 'row'."},
        {{{"row", 0}, {"column", "1"}, {"value", 1}}, "USER_ERROR: The entry is missing a numeric 'column'."},
        {{{"entries", {{{"row", 0}, {"column", 0}, {"value", 1}}, 3}}}, "USER_ERROR: entries[1] must be an object."},
        {{{"row", 0}, {"column", 0}, {"entryType", "string"}},
         "USER_ERROR: The entry is missing 'stringValue' for entry type 'string'."},
        {{{"row", 0}, {"column", 0}, {"entryType", "variable"}, {"variableIdentifier", "1"}},
         "USER_ERROR: The entry is missing 'variableIdentifier' and/or 'variableSource' for entry type 'variable'."},
        {{{"row", 0}, {"column", 0}, {"entryType", "variable"}, {"variableIdentifier", "1"},
          {"variableSource", "action_monitor"}},
         "USER_ERROR: Invalid source 'action_monitor'. Must be 'scene', 'project', 'system', 'game_object', or "
         "'network'."},
        {{{"row", 0}, {"column", 0}, {"entryType", "number"}},
         "USER_ERROR: The entry has invalid 'entryType' 'number'.\nWhy: A cell holds a number, a string, or a "
         "reference to a variable.\nFix: Use 'value', 'string', or 'variable'."},
        {{{"entries", {{{"row", 0}, {"column", 0}, {"value", 1}}}}, {"row", 0}},
         "USER_ERROR: Pass either 'entries' or a single row/column, not both.\nWhy: 'entries' already carries the "
         "row and column of every cell it writes.\nFix: Drop the top-level 'row'/'column' when using 'entries'."},
        {{{"entries", mcp::json::object()}}, "USER_ERROR: 'entries' must be a non-empty array."},
        // Cells the setters would skip, answered as written.
        {{{"entries", {{{"row", 0}, {"column", 0}, {"value", 1}}, {{"row", 3}, {"column", 0}, {"value", 1}}}}},
         "USER_ERROR: entries[1]'s row 3 is outside the list's 3 rows. Call get_list_contents to read its rows."},
        {{{"row", -1}, {"column", 0}, {"value", 1}},
         "USER_ERROR: The entry's row -1 is outside the list's 3 rows. Call get_list_contents to read its rows."},
        {{{"row", 0}, {"column", 259}, {"value", 1}},
         "USER_ERROR: The entry's column 259 is outside 0 to 258, the widest row plus 256."},
        // The scope after the cells.
        {{{"row", 0}, {"column", 0}, {"value", 1}, {"source", "system"}},
         "USER_ERROR: Invalid list source 'system'. Must be 'scene', 'project', or 'game_object'."},
    };
    for (const Case& c : cases) {
        // The table is const and leaves out the list, so the identifier is added to a copy.
        mcp::json arguments = c.arguments;
        arguments["listIdentifier"] = list;
        EXPECT_EQ(Answer("set_list_entry", arguments), c.answer) << arguments.dump();
    }
    // One check after all the cases is enough, since a stray write would still be there. The 5
    // from the first case would show at once in a cell that holds 1.
    EXPECT_EQ(Contents(list), before) << "nothing written";

    // A top-level "column" beside "entries" is ignored; a far column pads the row with zeros.
    EXPECT_EQ(Answer("set_list_entry", {{"listIdentifier", list},
                                        {"column", 9},
                                        {"entries",
                                         {{{"row", 2}, {"column", 5}, {"value", 4}},
                                          {{"row", 1}, {"column", 0}, {"entryType", "string"}, {"stringValue", ""}},
                                          {{"row", 0}, {"column", 1.7}, {"value", -2}}}}}),
              "Set 3 list entries.");
    // Row 2 grows from two cells to six, with zeros in columns 2 to 4 and the 4 in column 5. The
    // column 1.7 is cut to 1, so -2 replaces the 0 in row 0. An empty 'stringValue' is a valid
    // string; only a missing one is refused. The widest row is now six, which gives six empty
    // names.
    EXPECT_EQ(Contents(list),
              R"({"name":"Ragged","identifier":")" + list + R"(","columnNames":["","","","","",""],)" +
                  R"("rows":[[{"type":"value","value":1.0},{"type":"value","value":-2.0},{"type":"value","value":7.0}],)" +
                  R"([{"type":"string","value":""}],[{"type":"value","value":3.0},{"type":"string","value":"x"},)" +
                  R"({"type":"value","value":0.0},{"type":"value","value":0.0},{"type":"value","value":0.0},)" +
                  R"({"type":"value","value":4.0}]]})");
}

TEST_F(ListToolsTest, EditsOfWhatTheListLacksAreRefusedAndChangeNothing)
{
    const std::string list = RaggedList();
    const std::string before = Contents(list);
    // The answer names the scope as well as the identifier, because an identifier is looked up
    // only within its source.
    const std::string unknown =
        "USER_ERROR: No list has the identifier 12345 in source 'scene'. Call get_list_names to read the identifiers.";
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string answer;
    };
    // The unknown identifier is tried with each editing tool, and an existing list is looked up in
    // the wrong scope with the same outcome. A negative row is refused when removing, although a
    // negative 'beforeRow' appends. A row sent as the text "0" is not converted to a number.
    const Case cases[] = {
        {"delete_list", {{"listIdentifier", "12345"}}, unknown},
        {"rename_list", {{"listIdentifier", "12345"}, {"name", "x"}}, unknown},
        {"add_list_row", {{"listIdentifier", "12345"}}, unknown},
        {"remove_list_row", {{"listIdentifier", "12345"}, {"row", 0}}, unknown},
        {"add_list_column", {{"listIdentifier", "12345"}}, unknown},
        {"set_list_column_name", {{"listIdentifier", "12345"}, {"column", 0}}, unknown},
        {"set_list_entry", {{"listIdentifier", "12345"}, {"row", 0}, {"column", 0}, {"value", 1}}, unknown},
        {"delete_list", {{"listIdentifier", list}, {"source", "project"}},
         "USER_ERROR: No list has the identifier " + list +
             " in source 'project'. Call get_list_names to read the identifiers."},
        {"delete_list", mcp::json::object(), "USER_ERROR: Missing 'listIdentifier' parameter"},
        {"remove_list_row", {{"listIdentifier", list}, {"row", 3}},
         "USER_ERROR: Row 3 is outside the list's 3 rows. Call get_list_contents to read its rows."},
        {"remove_list_row", {{"listIdentifier", list}, {"row", -1}},
         "USER_ERROR: Row -1 is outside the list's 3 rows. Call get_list_contents to read its rows."},
        {"remove_list_row", {{"listIdentifier", list}, {"row", 1e12}}, "USER_ERROR: Missing or invalid 'row' parameter"},
        {"remove_list_row", {{"listIdentifier", list}, {"row", "0"}}, "USER_ERROR: Missing or invalid 'row' parameter"},
        {"add_list_row", {{"listIdentifier", list}, {"beforeRow", 4}},
         "USER_ERROR: 'beforeRow' 4 is past the list's 3 rows. Omit it or pass -1 to append; call get_list_contents "
         "to read the rows."},
        {"set_list_column_name", {{"listIdentifier", list}, {"column", -1}, {"name", "x"}},
         "USER_ERROR: Column -1 is no column: columns count from 0."},
        {"set_list_column_name", {{"listIdentifier", list}, {"name", "x"}},
         "USER_ERROR: Missing or invalid 'column' parameter"},
        {"create_list", {{"name", "x"}, {"source", "game_object"}},
         "USER_ERROR: 'persistentIdentifier' is required when source is 'game_object'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Answer(c.tool, c.arguments), c.answer) << c.tool << " " << c.arguments.dump();
    }
    EXPECT_EQ(Contents(list), before);
    // Comes after the comparison because it does change the list. With three rows, 'beforeRow' may
    // be 0 to 3, where 3 means the end; the 4 in the table is the first value refused.
    EXPECT_EQ(Answer("add_list_row", {{"listIdentifier", list}, {"beforeRow", 3}}), "OK") << "at the end is inside";
}

TEST_F(ListToolsTest, ABoundCellNamesTheScopeOfItsVariable)
{
    const std::string holder = MakeObject("Holder");
    // Both keys are needed to reach a list kept on an object: the source picks the kind of scope,
    // the identifier says which object.
    const mcp::json scope = {{"source", "game_object"}, {"persistentIdentifier", holder}};
    const std::string list = MakeList("Bound", scope);
    // One variable lives on the list's own object and one in the project, so the bound row mixes
    // two scopes.
    const std::string variable = std::to_string(TrailingNumber(Answer(
        "create_variable", {{"name", "hp"}, {"source", "game_object"}, {"persistentIdentifier", holder}, {"value", 6}})));
    const std::string gold = std::to_string(
        TrailingNumber(Answer("create_variable", {{"name", "gold"}, {"source", "project"}, {"value", 2}})));
    mcp::json add = scope;
    add["listIdentifier"] = list;
    // Gives the list its row 0, without which the cells below would be refused. Column 1 need not
    // exist, as the write widens the row.
    ASSERT_EQ(Answer("add_list_row", add), "OK");
    // Starts from the same scope and list, so that only the cells have to be added.
    mcp::json cells = add;
    cells["entries"] = {{{"row", 0}, {"column", 0}, {"entryType", "variable"}, {"variableIdentifier", variable},
                         {"variableSource", "game_object"}},
                        {{"row", 0}, {"column", 1}, {"entryType", "variable"}, {"variableIdentifier", gold},
                         // The scope is checked, not used: the binding is by id.
                         {"variableSource", "scene"}}};
    ASSERT_EQ(Answer("set_list_entry", cells), "Set 2 list entries.");
    // The scope in the answer is that of the variable itself: gold reads "project" although the
    // request said "scene".
    EXPECT_EQ(Contents(list, scope),
              R"({"name":"Bound","identifier":")" + list + R"(","columnNames":["",""],"rows":[[)" +
                  R"({"type":"variable","name":"hp","identifier":")" + variable +
                  R"(","variableSource":"game_object"},{"type":"variable","name":"gold","identifier":")" + gold +
                  R"(","variableSource":"project"}]]})");
    // An object's variable is bound with its object, so the cell reads it.
    EXPECT_EQ(GetListEntryValue(0, 0, Id(list), 3, ObjectIdentifiers::Read(holder)), 6.0);
    // The project variable is read through the same object, so a bound cell gives its variable's
    // value, 2, wherever that variable lives.
    EXPECT_EQ(GetListEntryValue(0, 1, Id(list), 3, ObjectIdentifiers::Read(holder)), 2.0);
    // Text that names no object is refused and quoted back, instead of being read as an empty
    // scope.
    EXPECT_EQ(Answer("get_list_names", {{"source", "game_object"}, {"persistentIdentifier", "abc"}}),
              "USER_ERROR: Game object not found: abc");
}

} // namespace KS
