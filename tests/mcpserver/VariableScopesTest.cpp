/*
 * Runs the variable and list tools through the fixture's Answer and Call, and checks how scope
 * names and owners are read and that the object selection survives. The first test sends a table
 * of calls in order; its last rows create data on one object, which the checks after the loop read
 * back. The second test repeats another table for three different selections and compares the
 * selection after each call, whether the tool succeeded or refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/SelectionCommands.h"
#include "mcpserver/DataToolsFixture.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/VariableScopes.h"

namespace KS {

namespace {

using VariableScopesTest = DataToolsFixture;

// Starts with the quote that closes the rejected name, so a row writes "Invalid source 'Scene" and
// appends this.
const std::string kInvalidSource = "'. Must be 'scene', 'project', 'system', 'game_object', or 'network'.";
// The list tools refuse 'system' and 'network', which the variable tools take, so they have a
// message of their own.
const std::string kInvalidListSource = "'. Must be 'scene', 'project', or 'game_object'.";

} // namespace

TEST_F(VariableScopesTest, ScopeNamesAreTakenExactlyByEachFamily)
{
    // The identifier is text, so rows can add spaces or letters to it to probe how it is parsed.
    const std::string object = MakeObject("Owner");
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string answer;  // a prefix of the answer
    };
    // Order matters only for the last two rows: they create "held" and "Held" on the object, which
    // the lookups below need. The two rows without a source pass the unknown owner "abc" and still
    // succeed, as no owner is looked up there.
    const Case cases[] = {
        {"get_variable_list", {{"source", "Scene"}}, "USER_ERROR: Invalid source 'Scene" + kInvalidSource},
        {"get_variable_list", {{"source", "GAME_OBJECT"}}, "USER_ERROR: Invalid source 'GAME_OBJECT" + kInvalidSource},
        {"get_variable_list", {{"source", "game object"}}, "USER_ERROR: Invalid source 'game object" + kInvalidSource},
        {"get_variable_list", {{"source", " scene"}}, "USER_ERROR: Invalid source ' scene" + kInvalidSource},
        {"get_variable_list", {{"source", "action_monitor"}},
         "USER_ERROR: Invalid source 'action_monitor" + kInvalidSource},
        {"get_variable_list", {{"source", "network"}}, R"({"totalMatches":)"},
        {"get_variable_list", {{"source", "system"}}, R"({"totalMatches":)"},
        {"create_variable", {{"name", "v"}, {"source", "action_monitor"}},
         "USER_ERROR: Invalid source 'action_monitor" + kInvalidSource},
        {"get_list_names", {{"source", "system"}}, "USER_ERROR: Invalid list source 'system" + kInvalidListSource},
        {"get_list_names", {{"source", "network"}}, "USER_ERROR: Invalid list source 'network" + kInvalidListSource},
        {"get_list_names", {{"source", "action_monitor"}},
         "USER_ERROR: Invalid list source 'action_monitor" + kInvalidListSource},
        {"get_list_names", {{"source", "Project"}}, "USER_ERROR: Invalid list source 'Project" + kInvalidListSource},
        {"get_list_names", {{"source", "project"}}, "["},
        // Owners: required and looked up for the object scope alone.
        {"get_list_names", {{"source", "game_object"}}, "USER_ERROR: 'persistentIdentifier' is required when source "
                                                        "is 'game_object'"},
        {"get_list_names", {{"source", "game_object"}, {"persistentIdentifier", "abc"}},
         "USER_ERROR: Game object not found: abc"},
        {"create_variable", {{"name", "v"}, {"source", "game_object"}, {"persistentIdentifier", "abc"}},
         "USER_ERROR: Game object not found: abc"},
        {"create_list", {{"name", "Ignored"}, {"persistentIdentifier", "abc"}}, "Created list 'Ignored' with "},
        {"create_variable", {{"name", "ignored"}, {"persistentIdentifier", "abc"}}, "Created variable 'ignored' with "},
        {"create_variable", {{"name", "held"}, {"source", "game_object"}, {"persistentIdentifier", object + "abc"}},
         "Created variable 'held' with "},
        {"create_list", {{"name", "Held"}, {"source", "game_object"}, {"persistentIdentifier", "  " + object + "x"}},
         "Created list 'Held' with "},
    };
    for (const Case& c : cases) {
        const std::string answer = Answer(c.tool, c.arguments);
        // Only the start is compared, since created ids and listings vary. An answer shorter than
        // expected gives a shorter substr and fails without throwing.
        EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.tool << " " << c.arguments.dump();
        // An expected text that ends in a full stop is a whole message, so nothing may follow it;
        // the other rows are open prefixes.
        EXPECT_TRUE(answer.size() == c.answer.size() || c.answer.back() != '.') << answer;
    }
    // "<digits>abc" addressed the object of the leading number.
    EXPECT_NE(Answer("get_variable_list", {{"persistentIdentifier", object}, {"name", "held"}})
                  .find(R"("name":"held")"),
              std::string::npos);
    // The list was created under the identifier with two leading spaces and a trailing "x", yet it
    // is found under the plain one.
    EXPECT_NE(Answer("get_list_names", {{"source", "game_object"}, {"persistentIdentifier", object}}).find("Held"),
              std::string::npos);
    // Number 4 has a name even though the tools above refuse "action_monitor" as a source. Numbers
    // outside the table, on either side, give "unknown".
    EXPECT_STREQ(VariableSourceToString(4), "action_monitor");
    EXPECT_STREQ(VariableSourceToString(6), "unknown");
    EXPECT_STREQ(VariableSourceToString(-1), "unknown");
}

TEST_F(VariableScopesTest, TheSelectionComesBackInItsOrderOnEveryRoadOut)
{
    const std::string owner = MakeObject("Owner");
    const uint64_t first = ObjectIdentifiers::Read(MakeObject("First"));
    const uint64_t second = ObjectIdentifiers::Read(MakeObject("Second"));
    const mcp::json scope = {{"source", "game_object"}, {"persistentIdentifier", owner}};
    // Takes the arguments by value, so the scope's two keys are merged into a copy and each row
    // stays independent.
    auto with = [&scope](mcp::json arguments) {
        arguments.update(scope);
        return arguments;
    };
    struct Case {
        const char* tool;
        mcp::json arguments;
        bool refused;
    };
    // The owner is in none of these selections, so a tool that selects it and does not restore
    // shows up at once. {second, first} reverses the creation order and would expose a restore
    // that sorts; the empty list covers having nothing to put back.
    for (const std::vector<uint64_t>& selection :
         {std::vector<uint64_t>{second, first}, std::vector<uint64_t>{first}, std::vector<uint64_t>{}}) {
        // Made anew in each pass because the last row deletes it, and before the selection is set
        // so that this call cannot disturb it.
        const std::string variable = std::to_string(TrailingNumber(Answer("create_variable", with({{"name", "v"}}))));
        const Case cases[] = {
            {"get_variable_list", {{"persistentIdentifier", owner}}, false},
            {"create_variable", with({{"name", "w"}}), false},
            {"update_variable", with({{"identifier", variable}, {"value", 2}}), false},
            // Refused after the object was selected.
            {"update_variable", with({{"identifier", "999"}, {"value", 2}}), true},
            {"update_variable",
             {{"variables", {with({{"identifier", variable}, {"value", 3}}), with({{"identifier", "999"}})}}}, true},
            // Refused before.
            {"get_variable_list", {{"persistentIdentifier", owner}, {"source", "bad"}}, true},
            {"delete_variable", with({{"identifier", variable}}), false},
        };
        ClearSelected();
        for (uint64_t object : selection) {
            AddSelected(object);
        }
        // Fatal on purpose: if the setup did not take, the comparisons below would prove nothing.
        ASSERT_EQ(Selection(), selection);
        for (const Case& c : cases) {
            const mcp::json reply = Call(c.tool, c.arguments);
            EXPECT_EQ(IsError(reply), c.refused) << c.tool << " " << Text(reply);
            // Compared after each call and not once at the end, so a failure names the tool that
            // changed the selection.
            EXPECT_EQ(Selection(), selection) << c.tool << " " << c.arguments.dump();
        }
    }
}

} // namespace KS
