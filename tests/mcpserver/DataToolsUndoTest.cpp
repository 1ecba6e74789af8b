/*
 * Runs the editing tools for variables, lists and text databases against the undo stack and
 * against play mode. SetUp makes one variable and one list through the tools themselves and keeps
 * their identifiers as text, ready to be passed back as arguments. The first test drives a table
 * of edits through ExpectUndone, the second covers an edit that records no step, and the third
 * changes data while the player runs and then looks for the edited project's own data after the
 * stop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ListCommands.h"
#include "api/TextDatabaseCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "mcpserver/DataToolsFixture.h"

namespace KS {

namespace {

// A project variable "base" at 1, a scene list "L" of two rows, and the sample's texts.
class DataToolsUndoTest : public DataToolsFixture {
protected:
    void SetUp() override
    {
        // The reply ends in the new identifier; a reply that ends otherwise would store "0" here
        // and make the later calls miss.
        mVariable = std::to_string(
            TrailingNumber(Answer("create_variable", {{"name", "base"}, {"source", "project"}, {"value", 1}})));
        mList = std::to_string(TrailingNumber(Answer("create_list", {{"name", "L"}})));
        ASSERT_EQ(Answer("add_list_row", {{"listIdentifier", mList}, {"value", 1}}), "OK");
        ASSERT_EQ(Answer("add_list_row", {{"listIdentifier", mList}, {"value", 2}}), "OK");
    }

    std::string mVariable;
    std::string mList;
};

} // namespace

// Each case snapshots the files, makes the edit, then has ExpectUndone walk the named steps back
// and forth. The steps are listed oldest first, and a call that edits two things must record two
// of them.
TEST_F(DataToolsUndoTest, EveryEditIsTheCommandsOwnStepsBackToTheBytesOfBefore)
{
    const mcp::json project = {{"identifier", mVariable}, {"source", "project"}};
    // Takes its arguments by value and merges the identifier and source into that copy, so the
    // cases can share one project object.
    auto variable = [&project](mcp::json arguments) {
        arguments.update(project);
        return arguments;
    };
    auto list = [this](mcp::json arguments) {
        arguments["listIdentifier"] = mList;
        return arguments;
    };
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::vector<std::string> steps;
    };
    // The order matters, because every case leaves its edit in place for the next. The list starts
    // with two rows, has three after the insert and two after the removal; column 1 exists only
    // once add_list_column has run. StoryStart gets its value and comment before it is renamed,
    // and the list and the variable are deleted last. The batch that writes 6 and then 7 starts
    // from the 5 of an earlier case, so its two undo steps go from 7 to 6 to 5.
    const Case cases[] = {
        {"create_variable", {{"name", "made"}, {"source", "project"}, {"initialValue", 3}},
         {"Add Variable", "Change Value"}},
        {"update_variable", variable({{"value", 5}}), {"Change Value"}},
        {"update_variable", variable({{"name", "renamed"}}), {"Rename Variable"}},
        {"update_variable", {{"variables", {variable({{"value", 6}}), variable({{"value", 7}})}}},
         {"Change Value", "Change Value"}},
        {"create_list", {{"name", "M"}}, {"Create list"}},
        {"rename_list", list({{"name", "N"}}), {"Rename list"}},
        {"add_list_row", list({{"beforeRow", 0}}), {"Insert list row"}},
        {"remove_list_row", list({{"row", 1}}), {"Remove list row"}},
        {"add_list_column", list(mcp::json::object()), {"Insert list column"}},
        {"set_list_entry", list({{"row", 0}, {"column", 0}, {"value", 9}}), {"Set entry value"}},
        {"set_list_entry", list({{"row", 0}, {"column", 1}, {"entryType", "string"}, {"stringValue", "s"}}),
         {"Set list entry"}},
        {"set_list_entry",
         list({{"entries", {{{"row", 0}, {"column", 0}, {"value", 1}}, {{"row", 1}, {"column", 0}, {"value", 2}}}}}),
         {"Set entry value", "Set entry value"}},
        {"set_text_database_value", {{"key", "StoryStart"}, {"value", "Begin"}}, {"Change text"}},
        {"set_text_database_value", {{"entries", {{{"key", "A"}, {"value", "a"}}, {{"key", "B"}, {"value", "b"}}}}},
         {"Change text", "Change text"}},
        {"set_text_database_comment", {{"key", "StoryStart"}, {"comment", "the button"}}, {"Change comment"}},
        {"rename_text_database_key", {{"oldKey", "StoryStart"}, {"newKey", "StoryBegin"}}, {"Change key"}},
        {"remove_text_database_key", {{"databaseName", "Default"}, {"key", "StoryQuit"}}, {"Remove text"}},
        {"remove_text_database_key", {{"key", "StoryEnd"}}, {"Remove text"}},
        {"delete_list", list(mcp::json::object()), {"Remove list"}},
        {"delete_variable", variable(mcp::json::object()), {"Delete Variable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
        // Taken afresh for every case, as the files already hold the edits of the cases before.
        const std::map<std::string, std::string> before = SavedFiles();
        const std::string answer = Answer(c.tool, c.arguments);
        // Ends the whole test, since later cases count on this edit having been made.
        ASSERT_EQ(answer.find("ERROR"), std::string::npos) << answer;
        ExpectUndone(before, c.steps);
    }
}

TEST_F(DataToolsUndoTest, AColumnsNameRecordsNoStep)
{
    const char* last = GetLastUndoOperation();
    // Copied before the call, so the comparison doesn't depend on what becomes of the returned
    // pointer.
    const std::string before = last != nullptr ? last : "";
    ASSERT_EQ(Answer("set_list_column_name", {{"listIdentifier", mList}, {"column", 0}, {"name", "A"}}), "OK");
    EXPECT_STREQ(GetLastUndoOperation(), before.c_str());
    // The name must have been stored even though the newest undo step is the same as before.
    EXPECT_STREQ(GetListColumnName(0, std::strtoull(mList.c_str(), nullptr, 10), 0, 0), "A");
}

// Runs in three stages: refusals while playing, readers that follow the player's changed data,
// then the edited project's own data once play has stopped.
TEST_F(DataToolsUndoTest, PlayRefusesTheEditsAndTheReadersShowTheRunningGame)
{
    const mcp::json list = {{"listIdentifier", mList}};
    // Play itself rewrites the scene's file; its lists are compared as read.
    const std::string lists = Answer("get_list_contents", list);
    const std::map<std::string, std::string> before = SavedFiles();
    Play();
    const char* editors[] = {"create_variable", "update_variable", "delete_variable", "create_list", "delete_list",
                             "rename_list", "add_list_row", "remove_list_row", "add_list_column",
                             "set_list_column_name", "set_list_entry", "set_text_database_value",
                             "set_text_database_comment", "remove_text_database_key", "rename_text_database_key"};
    for (const char* tool : editors) {
        // Refused first of all, whatever the arguments.
        EXPECT_EQ(Answer(tool), PlayModeText(tool));
    }
    // The running game's own data, changed as the game would change it.
    const uint64_t variable = std::strtoull(mVariable.c_str(), nullptr, 10);
    const uint64_t listID = std::strtoull(mList.c_str(), nullptr, 10);
    // The same API calls that edit the project reach the running player's data now, which is why
    // the readers below see them and the values after the stop don't.
    SetVariableValue(variable, 1, 42);
    ListInsertRow(-1, listID, 0, 0, 8);
    SetTextDatabaseValue("Default", "StoryStart", "Go");
    EXPECT_NE(Answer("get_variable_list", {{"name", "base"}}).find(R"("value":42.0)"), std::string::npos);
    // Three rows are the two from SetUp plus the one just inserted at the top.
    EXPECT_NE(Answer("get_list_names").find(R"("name":"L","identifier":")" + mList + R"(","rows":3)"),
              std::string::npos);
    EXPECT_NE(Answer("get_list_contents", list).find(R"([{"type":"value","value":8.0}])"), std::string::npos);
    EXPECT_EQ(Answer("get_text_database_value", {{"key", "StoryStart"}}),
              R"({"key":"StoryStart","database":"Default","value":"Go"})");
    EXPECT_NE(Answer("get_text_database_entries").find(R"("entry":"StoryStart","value":"Go")"), std::string::npos);
    EXPECT_EQ(mcp::json::parse(Answer("get_text_database_list"))[0]["name"], "Default");
    ASSERT_EQ(Answer("play_stop"), "Play mode stopped.");
    Update(2);
    // The player's 42 must not have reached the project, where the variable still holds the 1 from
    // SetUp.
    EXPECT_EQ(GetVariableValue(variable, 1), 1.0) << "the edited project's own";
    EXPECT_EQ(Answer("get_list_contents", list), lists);
    const std::map<std::string, std::string> after = SavedFiles();
    // The scene's file is left out here because play rewrites it; its list was compared through
    // the reader above.
    EXPECT_TRUE(after.at("Sample.ksp") == before.at("Sample.ksp"));
    EXPECT_TRUE(after.at("Text Database.txt") == before.at("Text Database.txt"));
}

} // namespace KS
