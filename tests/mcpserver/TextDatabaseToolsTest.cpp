/*
 * Runs the text database tools against a project folder on disk and compares their complete
 * answers. SetUp writes two translations next to the sample's "Default", and the tests then go
 * through Answer, which takes a tool name and its arguments. The case tables run from top to
 * bottom on one shared state, so a later row may rely on what an earlier one wrote, removed or
 * loaded. After the edits the tests look past the tools, at the database functions and at the
 * files themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "api/TextDatabaseCommands.h"
#include "mcpserver/DataToolsFixture.h"

namespace KS {

namespace {

// The sample's "Default", with a German database on disk beside it.
class TextDatabaseToolsTest : public DataToolsFixture {
protected:
    void SetUp() override
    {
        // One line of each kind: a folder heading after ###, a plain value, a value with a comment
        // after ##, and an empty value. That makes four entries but three keys.
        Write("Text Database (De).txt", "### Menu\nStoryStart=Anfang\nHello=Hallo ## A greeting\nBlank=\n");
        // The byte e9 followed by a newline is not valid UTF-8, so this file holds text that can't
        // go into a JSON answer as it is.
        Write("Text Database (Bad).txt", "Cafe=caf\xe9\nGood=gut\n");
        // The files were written behind the editor's back, so the listing is renewed before a test
        // asks for them.
        RefreshListing();
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the bytes and newlines exactly as given. The stream is a temporary, so
        // the file is closed and complete when the statement ends. The name is joined straight on,
        // so mProject has to end in a separator.
        std::ofstream(mProject + name, std::ios::binary) << bytes;
    }
    // Collects folders as well as files at any depth, so two snapshots can be compared to find
    // whatever was added between them.
    static std::set<std::string> Names(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            names.insert(entry.path().string());
        }
        return names;
    }
};

} // namespace

// The entry list leaves out "value" for the empty key Blank, while asking for that key by name
// answers an empty string. Keys are matched by exact case, so "storystart" isn't found, and
// without a databaseName the answer comes from "Default".
TEST_F(TextDatabaseToolsTest, ReadersAnswerTheDatabasesOwnTexts)
{
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string answer;
    };
    const Case cases[] = {
        {"get_text_database_entries", {{"databaseName", "De"}},
         R"([{"index":0,"isFolder":true,"entry":"Menu"},{"index":1,"isFolder":false,"entry":"StoryStart",)"
         R"("value":"Anfang"},{"index":2,"isFolder":false,"entry":"Hello","value":"Hallo","comment":"A greeting"},)"
         R"({"index":3,"isFolder":false,"entry":"Blank"}])"},
        {"get_text_database_value", {{"databaseName", "De"}, {"key", "Blank"}},
         R"({"key":"Blank","database":"De","value":""})"},
        {"get_text_database_value", {{"databaseName", "De"}, {"key", "Hello"}},
         R"({"key":"Hello","database":"De","value":"Hallo","comment":"A greeting"})"},
        {"get_text_database_value", {{"key", "StoryStart"}}, R"({"key":"StoryStart","database":"Default","value":"Start"})"},
        {"get_text_database_value", {{"databaseName", "De"}, {"key", "storystart"}},
         "USER_ERROR: Key 'storystart' not found in database 'De'"},
        {"get_text_database_value", {{"databaseName", "De"}}, "USER_ERROR: Missing required 'key' parameter"},
        // A damaged translation is answered, its bad byte as U+FFFD.
        {"get_text_database_entries", {{"databaseName", "Bad"}},
         "[{\"index\":0,\"isFolder\":false,\"entry\":\"Cafe\",\"value\":\"caf\xef\xbf\xbd\"},"
         "{\"index\":1,\"isFolder\":false,\"entry\":\"Good\",\"value\":\"gut\"}]"},
        // No file: an empty database, listed from then on.
        {"get_text_database_value", {{"databaseName", "Fr"}, {"key", "k"}},
         "USER_ERROR: Key 'k' not found in database 'Fr'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Answer(c.tool, c.arguments), c.answer) << c.tool << " " << c.arguments.dump();
    }
    // Asked after the cases, because the failed lookup in "Fr" is what adds that database, and it
    // is expected as the last of the list.
    const mcp::json list = mcp::json::parse(Answer("get_text_database_list"));
    EXPECT_EQ(list[0]["name"], "Default");
    EXPECT_EQ(list[0]["keyCount"], GetTextDatabaseKeyCount("Default"));
    EXPECT_EQ(list.back().dump(), R"({"name":"Fr","keyCount":0,"entryCount":0})");
    // The heading Menu counts as an entry but not as a key, hence 3 and 4.
    EXPECT_NE(list.dump().find(R"({"name":"De","keyCount":3,"entryCount":4})"), std::string::npos) << list.dump();
}

TEST_F(TextDatabaseToolsTest, EditsChangeTheNamedDatabaseOrEveryOne)
{
    Answer("get_text_database_list");
    // Written after the listing and without RefreshListing. The case that reads "Begin" from "Es"
    // brings this database in just before the rename.
    Write("Text Database (Es).txt", "StoryStart=Empezar\nBegin=Ya\n");
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string answer;
    };
    // The order matters: "New" has to be set before it gets a comment, "A" before its rename is
    // refused, and "Hello" fails only on the second removal. A missing value is stored as an empty
    // string, but an explicit null is refused. Without a databaseName, removal covers all
    // databases and succeeds even when none has the key; with one, an unknown key is an error.
    const Case cases[] = {
        {"set_text_database_value", {{"databaseName", "De"}, {"key", "New"}}, "Set 1 key(s) in database 'De'"},
        {"set_text_database_value", {{"entries", {{{"key", "A"}, {"value", "1"}}, {{"key", "B"}}}}},
         "Set 2 key(s) in database 'Default'"},
        {"set_text_database_value", {{"entries", {{{"key", "C"}, {"value", "1"}}, {{"key", ""}}}}},
         "USER_ERROR: entries[1] is missing a non-empty string 'key'."},
        {"set_text_database_value", {{"key", "C"}, {"value", nullptr}}, "USER_ERROR: The entry has a non-string 'value'."},
        {"set_text_database_value", {{"entries", {{{"key", "C"}}}}, {"key", "C"}},
         "USER_ERROR: Pass either 'entries' or a single 'key', not both.\nWhy: 'entries' already carries the key of "
         "every value it writes.\nFix: Drop the top-level 'key'/'value' when using 'entries'."},
        {"set_text_database_value", {{"entries", mcp::json::array()}}, "USER_ERROR: 'entries' must be a non-empty array."},
        {"set_text_database_comment", {{"databaseName", "De"}, {"key", "New"}, {"comment", "fresh"}},
         "Set comment on key 'New' in database 'De'"},
        {"set_text_database_comment", {{"key", "Nope"}, {"comment", "x"}},
         "USER_ERROR: Key 'Nope' not found in database 'Default'"},
        {"remove_text_database_key", {{"key", "Nowhere"}}, "Removed key 'Nowhere' from all text databases"},
        {"remove_text_database_key", {{"databaseName", "De"}, {"key", "Hello"}}, "Removed key 'Hello' from database 'De'"},
        {"remove_text_database_key", {{"databaseName", "De"}, {"key", "Hello"}},
         "USER_ERROR: Key 'Hello' not found in database 'De'"},
        {"remove_text_database_key", mcp::json::object(), "USER_ERROR: Missing required 'key' parameter"},
        {"rename_text_database_key", {{"oldKey", "A"}, {"newKey", "A"}},
         "USER_ERROR: Key 'A' already exists in database 'Default'"},
        {"rename_text_database_key", {{"newKey", "A"}}, "USER_ERROR: Missing required 'oldKey' parameter"},
        {"rename_text_database_key", {{"oldKey", "A"}}, "USER_ERROR: Missing required 'newKey' parameter"},
        {"get_text_database_value", {{"databaseName", "Es"}, {"key", "Begin"}},
         R"({"key":"Begin","database":"Es","value":"Ya"})"},
        {"rename_text_database_key", {{"oldKey", "StoryStart"}, {"newKey", "Begin"}},
         "Renamed key 'StoryStart' to 'Begin' in database 'Default'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Answer(c.tool, c.arguments), c.answer) << c.tool << " " << c.arguments.dump();
    }
    EXPECT_FALSE(TextDatabaseHasKey("Default", "C")) << "a refused batch writes nothing";
    EXPECT_STREQ(GetTextDatabaseValue("Default", "B"), "");
    // The rename answered for 'Default' alone, but it reaches the other databases too. In "De" the
    // value moves to the new key; "Es" already has "Begin", so its "StoryStart" stays rather than
    // overwrite that value.
    EXPECT_STREQ(GetTextDatabaseValue("De", "Begin"), "Anfang") << "renamed in another loaded database";
    EXPECT_FALSE(TextDatabaseHasKey("De", "StoryStart"));
    EXPECT_STREQ(GetTextDatabaseValue("Es", "StoryStart"), "Empezar") << "which has the new key already";
    EXPECT_STREQ(GetTextDatabaseComment("De", "New"), "fresh");
}

// The name is answered back as given, but on disk each of the six characters in "../../" becomes
// an underscore, which gives "______x".
TEST_F(TextDatabaseToolsTest, ADatabaseNameNeverLeavesTheProjectFolder)
{
    // Called once before the snapshot, so that anything a first save creates isn't counted as
    // added by the tool.
    SavedFiles();
    const std::set<std::string> before = Names(mTemp.Path());
    EXPECT_EQ(Answer("set_text_database_value", {{"databaseName", "../../x"}, {"key", "k"}, {"value", "v"}}),
              "Set 1 key(s) in database '../../x'");
    const std::map<std::string, std::string> files = SavedFiles();
    ASSERT_EQ(files.count("Text Database (______x).txt"), 1u);
    EXPECT_NE(files.at("Text Database (______x).txt").find("k=v"), std::string::npos);
    std::set<std::string> added = Names(mTemp.Path());
    // Taking away the earlier names leaves only what is new, and that must be the single database
    // file.
    for (const std::string& name : before) {
        added.erase(name);
    }
    EXPECT_EQ(added, std::set<std::string>{mProject + "Text Database (______x).txt"});
    // The snapshots see only what lies inside the temporary folder, so the folder above it is
    // probed separately.
    EXPECT_FALSE(std::filesystem::exists(mTemp.Path() + "/../x).txt"));
    EXPECT_FALSE(std::filesystem::exists(mTemp.Path() + "/../x.txt"));
}

} // namespace KS
