/*
 * Checks that creating, updating, deleting and listing variables through the tools does what the
 * text answers say. Create returns the id found at the end of an answer, and the tests pass it on
 * to later calls or to direct reads such as GetVariableValue, which confirm the stored state
 * independently of the tools. The edit table is stateful: its rows run in order on a single
 * variable, and the value left at the end is checked afterwards. Listings are compared as exact
 * JSON or parsed to check paging.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/SelectionCommands.h"
#include "api/VariableCommands.h"
#include "mcpserver/DataToolsFixture.h"

namespace KS {

namespace {

class VariableToolsTest : public DataToolsFixture {
protected:
    // The variables a listing shows, as compact JSON.
    std::string Listed(const mcp::json& arguments) { return Answer("get_variable_list", arguments); }
    // Handles the single form only, where the id is the last number in the answer. A refusal fails
    // the expectation but does not stop the test, so the returned number means something only when
    // the answer began with "Created variable '".
    uint64_t Create(const mcp::json& arguments)
    {
        const std::string text = Answer("create_variable", arguments);
        EXPECT_EQ(text.rfind("Created variable '", 0), 0u) << text;
        return TrailingNumber(text);
    }
};

} // namespace

TEST_F(VariableToolsTest, EditsAnswerAsTheyChangeTheScopesVariables)
{
    const uint64_t score = Create({{"name", "score"}, {"source", "project"}, {"initialValue", 2}});
    const std::string id = std::to_string(score);
    // The 1 goes with source 'project' here; the batch test reads its scene variable with 0.
    EXPECT_EQ(GetVariableValue(score, 1), 2.0);
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string answer;
    };
    // The rows act on the same variable in turn. Creating "score" again must answer with the old
    // id, not a second variable. An update with no new value, or with a name that is not text,
    // reports "No changes made". In the last row the braces build a JSON object, not an array, so
    // it gets the same refusal as the empty array.
    const Case cases[] = {
        // An existing name gives its variable back at 0, or at the value given.
        {"create_variable", {{"name", "score"}, {"source", "project"}},
         "Created variable 'score' with identifier: " + id},
        {"create_variable", {{"name", "score"}, {"source", "project"}, {"initialValue", "7"}, {"value", 3}},
         "Created variable 'score' with identifier: " + id},
        {"create_variable", {{"source", "project"}}, "USER_ERROR: Missing 'name' parameter"},
        {"create_variable", {{"name", "s"}, {"source", "system"}},
         "USER_ERROR: Cannot create a system variable. Use 'scene', 'project', or 'game_object'."},
        {"create_variable", {{"name", "s"}, {"source", "game_object"}},
         "USER_ERROR: 'persistentIdentifier' is required when source is 'game_object'"},
        {"update_variable", {{"identifier", id}, {"source", "project"}}, "No changes made"},
        {"update_variable", {{"identifier", id + "ab"}, {"source", "project"}, {"value", 5}}, "OK"},
        {"update_variable", {{"identifier", id}, {"source", "project"}, {"name", 4}}, "No changes made"},
        {"update_variable", {{"source", "project"}}, "USER_ERROR: Missing 'identifier' parameter"},
        {"update_variable", {{"identifier", id}}, "USER_ERROR: Missing 'source' parameter"},
        {"update_variable", {{"identifier", "ab"}, {"source", "project"}},
         "USER_ERROR: 'identifier' must be a numeric variable ID (e.g. '12345678'), not a variable name. Call "
         "get_variable_list first to obtain the correct identifier."},
        {"delete_variable", {{"identifier", "0"}, {"source", "project"}},
         "USER_ERROR: 'identifier' must be a numeric variable ID (e.g. '12345678'), not a variable name. Call "
         "get_variable_list first to obtain the correct identifier."},
        // Ids no variable of the scope has: refused, where the commands would change nothing and answer "OK".
        {"update_variable", {{"identifier", id}, {"source", "scene"}, {"value", 9}},
         "USER_ERROR: No variable has the identifier " + id +
             " in source 'scene'. Call get_variable_list to read the identifiers."},
        {"delete_variable", {{"identifier", "12345"}, {"source", "project"}},
         "USER_ERROR: No variable has the identifier 12345 in source 'project'. Call get_variable_list to read the "
         "identifiers."},
        {"update_variable", {{"variables", mcp::json::array()}}, "USER_ERROR: 'variables' must be a non-empty array."},
        {"delete_variable", {{"variables", {{"identifier", id}}}},
         "USER_ERROR: 'variables' must be a non-empty array."},
    };
    for (const Case& c : cases) {
        // The whole answer must match, not just its beginning, because the one id that appears in
        // it is known.
        EXPECT_EQ(Answer(c.tool, c.arguments), c.answer) << c.tool << " " << c.arguments.dump();
    }
    // The variable began at 2 and was reset by the repeated creates; then the update addressed as
    // id + "ab" set 5. The later update to 9 named the scene scope and was refused, so it left no
    // trace.
    EXPECT_EQ(GetVariableValue(score, 1), 5.0) << "only the update of the leading digits changed it";
    EXPECT_EQ(Answer("update_variable", {{"identifier", id}, {"source", "project"}, {"name", "points"}}), "OK");
    // The rename is looked up by the old id: a new name leaves the identifier as it was.
    EXPECT_STREQ(GetVariableName(score, 0), "points");
    EXPECT_EQ(Answer("delete_variable", {{"identifier", id}, {"source", "project"}}), "OK");
    EXPECT_FALSE(VariableExists(score, 1));
}

TEST_F(VariableToolsTest, BatchesRunInOrderAndStopAtTheFirstRefusal)
{
    // Three objects: "a" is created, the second has no name and is refused, and "c" is never
    // reached. The index in the message counts from zero, so variables[1] is the second entry.
    EXPECT_EQ(Answer("create_variable", {{"variables", {{{"name", "a"}}, {{"source", "scene"}}, {{"name", "c"}}}}}),
              "USER_ERROR: variables[1]: Missing 'name' parameter (earlier entries were applied)");
    // An entry that is not an object gets a shorter message, without the note about earlier
    // entries, though "d" has been created by then.
    EXPECT_EQ(Answer("create_variable", {{"variables", {{{"name", "d"}}, 7}}}),
              "USER_ERROR: variables[1] must be an object.");
    uint64_t id = 0;
    // Starts at -1 so that the 0 expected below must have been written by the lookup.
    int source = -1;
    GetVariableID("a", 0, &id, &source);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(source, 0);
    GetVariableID("d", 0, &id, &source);
    EXPECT_NE(id, 0u) << "the element before the non-object stays";
    // Cleared because id still holds an earlier result; otherwise a lookup that finds nothing
    // could not be told from one that succeeds.
    id = 0;
    GetVariableID("c", 0, &id, nullptr);
    EXPECT_EQ(id, 0u) << "elements after a refusal are not looked at";

    // null is the single form; its messages otherwise join by line.
    EXPECT_EQ(TrailingNumber(Answer("create_variable", {{"variables", nullptr}, {"name", "HP"}})) != 0, true);
    // A batch answers with one line for each created variable, in the order of the entries.
    const std::string two = Answer("create_variable", {{"variables", {{{"name", "f"}}, {{"name", "g"}, {"value", 1}}}}});
    EXPECT_EQ(two.find('\n') != std::string::npos && two.rfind("Created variable 'f'", 0) == 0, true) << two;
    // Cut at the line break first, since the trailing number of the whole text would be the id of
    // "g".
    const uint64_t f = TrailingNumber(two.substr(0, two.find('\n')));
    // The first entry is valid and the second names an unknown id, so the call as a whole is
    // refused while the first change stays.
    EXPECT_EQ(Answer("update_variable", {{"variables", {{{"identifier", std::to_string(f)}, {"source", "scene"},
                                                         {"value", 4}},
                                                        {{"identifier", "777"}, {"source", "scene"}, {"value", 4}}}}}),
              "USER_ERROR: variables[1]: No variable has the identifier 777 in source 'scene'. Call get_variable_list "
              "to read the identifiers. (earlier entries were applied)");
    // There is no rollback: the 4 written before the refusal is still there.
    EXPECT_EQ(GetVariableValue(f, 0), 4.0);
}

TEST_F(VariableToolsTest, ListingsReadEveryScopeAndPage)
{
    const std::string parent = MakeObject("Parent");
    // The child sits under the parent, so listing the child's variables should also show those of
    // its ancestor.
    const std::string child = MakeObject("Child", parent);
    const uint64_t health =
        Create({{"name", "hp"}, {"source", "game_object"}, {"persistentIdentifier", parent}, {"value", 0.5}});
    const uint64_t own = Create({{"name", "hpmax"}, {"source", "game_object"}, {"persistentIdentifier", child}});
    // Three names that differ in case but share "zed", so one filter finds all of them and gives
    // three items to page through.
    Create({{"name", "Zed1"}, {"source", "project"}, {"value", 100}});
    Create({{"name", "zed2"}, {"source", "project"}});
    Create({{"name", "ZED3"}, {"source", "project"}});

    // The filter "HP" matches both "hp" and "hpmax", so it ignores case and accepts part of a
    // name. The inherited variable comes first, and a value of zero is written as 0.0.
    EXPECT_EQ(Listed({{"persistentIdentifier", child}, {"source", "game_object"}, {"name", "HP"}}),
              R"({"totalMatches":2,"offset":0,"items":[{"name":"hp","identifier":")" + std::to_string(health) +
                  R"(","source":"game_object","value":0.5},{"name":"hpmax","identifier":")" +
                  std::to_string(own) + R"(","source":"game_object","value":0.0}]})")
        << "the ancestor's variable with its value in the parent";
    const std::string zeds = R"("source":"project")";
    // A limit of 0 is raised to 1: one item comes back, and nextOffset 1 points to the second.
    const mcp::json first = mcp::json::parse(Listed({{"name", "zed"}, {"limit", 0}}));
    EXPECT_EQ(first["items"].size(), 1u);
    // Values stay floating point in the JSON even when they are whole, hence "100.0" and not
    // "100".
    EXPECT_EQ(first["items"][0]["value"].dump(), "100.0");
    EXPECT_EQ(first["nextOffset"], 1);
    EXPECT_EQ(mcp::json::parse(Listed({{"name", "zed"}, {"limit", 1}, {"offset", 1}}))["items"].size(), 1u);
    // Offset 2 of three matches leaves one item. With nothing after it, nextOffset is left out
    // altogether, which is how a caller knows to stop.
    const mcp::json last = mcp::json::parse(Listed({{"name", "zed"}, {"offset", 2}}));
    EXPECT_EQ(last["items"].size(), 1u);
    EXPECT_FALSE(last.contains("nextOffset"));
    // The source narrows the matches: all three were created in the project and none in the scene.
    EXPECT_EQ(mcp::json::parse(Listed({{"name", "zed"}, {"source", "project"}}))["totalMatches"], 3);
    EXPECT_EQ(mcp::json::parse(Listed({{"name", "zed"}, {"source", "scene"}}))["totalMatches"], 0);
    const mcp::json all = mcp::json::parse(Listed(mcp::json::object()));
    // With no arguments, a page holds at most 200 items while totalMatches still counts
    // everything, so the smaller of the two is expected.
    EXPECT_EQ(all["items"].size(), std::min<size_t>(all["totalMatches"].get<size_t>(), 200u));
    EXPECT_NE(all.dump().find(zeds), std::string::npos);

    // Action parameters only for a JSON true.
    const mcp::json asText = mcp::json::parse(Listed({{"includeParameters", "true"}, {"source", "project"}}));
    for (const mcp::json& item : asText["items"]) {
        EXPECT_NE(item["source"], "action_monitor");
    }
    EXPECT_EQ(Listed({{"persistentIdentifier", "abc"}}), "USER_ERROR: Game object not found: abc");
}

} // namespace KS
