/*
 * Lists, reads and edits text databases by turning JSON arguments into calls of the text-database
 * commands. The reading handlers first check the thread and the editing ones call RequireEditMode,
 * then arguments are checked and the database is loaded. Where a key has to exist already,
 * RequireKey tests it after the load and before the command. A failed check throws, so the
 * commands after it do not run.
 */
#include "mcpserver/TextDatabaseTools.h"

#include <utility>
#include <vector>

#include "api/TextDatabaseCommands.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"

namespace KS {

namespace {

// The named database, loaded (or made empty) for the commands that follow.
std::string LoadedDatabase(const mcp::json& arguments)
{
    // An absent and an empty name both mean "Default"; a value that is no string, null included,
    // throws in ToolArguments::String.
    std::string name = ToolArguments::String(arguments, "databaseName");
    if (name.empty()) {
        name = "Default";
    }
    LoadTextDatabaseFromDBName(name.c_str());
    return name;
}

std::string RequiredText(const mcp::json& arguments, const char* name)
{
    // String gives "" for an absent argument, so one test refuses both a missing and an empty
    // text.
    const std::string text = ToolArguments::String(arguments, name);
    if (text.empty()) {
        ThrowUserError(std::string("Missing required '") + name + "' parameter");
    }
    return text;
}

void RequireKey(const std::string& database, const std::string& key)
{
    if (!TextDatabaseHasKey(database.c_str(), key.c_str())) {
        ThrowUserError("Key '" + key + "' not found in database '" + database + "'");
    }
}

// A key and its text, validated whole before any is written.
std::vector<std::pair<std::string, std::string>> ValueEntries(const mcp::json& arguments)
{
    // A null 'entries' counts as not given, and the call is then read as a single key.
    const auto batch = arguments.find("entries");
    const bool isBatch = batch != arguments.end() && !batch->is_null();
    // contains looks only at presence, so even a null 'key' beside a batch is refused.
    if (isBatch && arguments.contains("key")) {
        ThrowMcpError(McpErrorCategory::kUserError, "Pass either 'entries' or a single 'key', not both.",
                      "'entries' already carries the key of every value it writes.",
                      "Drop the top-level 'key'/'value' when using 'entries'.");
    }
    if (isBatch && (!batch->is_array() || batch->empty())) {
        ThrowUserError("'entries' must be a non-empty array.");
    }
    // Both forms become one list, so the same checks serve them: for a single key, the arguments
    // object is itself the entry. The pointers lead into arguments, which outlives the list.
    std::vector<const mcp::json*> items;
    if (isBatch) {
        for (const mcp::json& entry : *batch) {
            items.push_back(&entry);
        }
    } else {
        items.push_back(&arguments);
    }
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(items.size());
    for (const mcp::json* entry : items) {
        // The number of entries accepted so far is the index of the one being tested: when the
        // third is bad, two are stored and the label reads entries[2].
        const std::string label = isBatch ? "entries[" + std::to_string(entries.size()) + "]" : "The entry";
        // end() stands in for an entry that is no object, such as a bare number in the batch or
        // the empty array of a call without arguments. The tests below run left to right, so key
        // is dereferenced only once it is known to exist.
        const auto key = entry->is_object() ? entry->find("key") : entry->end();
        if (!entry->is_object() || key == entry->end() || !key->is_string() ||
            key->get_ref<const std::string&>().empty()) {
            ThrowUserError(label + " is missing a non-empty string 'key'.");
        }
        // A missing 'value' is accepted and becomes empty text, but an explicit null is refused
        // like any other non-string.
        const auto value = entry->find("value");
        if (value != entry->end() && !value->is_string()) {
            ThrowUserError(label + " has a non-string 'value'.");
        }
        entries.emplace_back(key->get<std::string>(), value != entry->end() ? value->get<std::string>() : "");
    }
    return entries;
}

} // namespace

mcp::json get_text_database_list_handler(const mcp::json&, const std::string&)
{
    ServerThread::Require("get_text_database_list");
    // The list is valid only until the next call for it: the names are copied out first.
    std::vector<std::string> names;
    const char** list = GetTextDatabaseList();
    // A null list is read as no databases, which gives an empty array and no error.
    for (int index = 0; list != nullptr && index < GetTextDatabaseCount(); ++index) {
        names.emplace_back(list[index]);
    }
    mcp::json databases = mcp::json::array();
    for (const std::string& name : names) {
        mcp::json summary = mcp::json::object();
        summary["name"] = name;
        summary["keyCount"] = GetTextDatabaseKeyCount(name.c_str());
        // This is the number of lines get_text_database_entries returns, folder lines included.
        summary["entryCount"] = GetTextDatabaseEntryCount(name.c_str());
        databases.push_back(std::move(summary));
    }
    return JsonTextResult(databases);
}

mcp::json get_text_database_entries_handler(const mcp::json& arguments, const std::string&)
{
    ServerThread::Require("get_text_database_entries");
    const std::string database = LoadedDatabase(arguments);
    const char* name = database.c_str();
    // One index runs through the count, the keys and the folders, so the database must not be
    // edited between here and the end of the loop.
    const int count = GetTextDatabaseEntryCount(name);
    const char** keys = GetTextDatabaseEntryList(name);
    const char** folders = GetTextDatabaseFolderList(name);
    mcp::json entries = mcp::json::array();
    for (int index = 0; index < count; ++index) {
        const bool isFolder = IsTextEntryAFolder(name, index);
        // A folder line's own name is in the folder list; the entry list holds null there.
        const char* text = isFolder ? (folders != nullptr ? folders[index] : nullptr)
                                    : (keys != nullptr ? keys[index] : nullptr);
        mcp::json entry = mcp::json::object();
        entry["index"] = index;
        entry["isFolder"] = isFolder;
        // A line without text still gets its index and isFolder, so positions in the array match
        // the database's own.
        if (text != nullptr) {
            entry["entry"] = text;
        }
        // Value and comment are looked up by key, so only key lines have them. Empty ones are left
        // out, and a reader should take a missing member as empty.
        if (!isFolder && text != nullptr) {
            const std::string value = GetTextDatabaseValue(name, text);
            const std::string comment = GetTextDatabaseComment(name, text);
            if (!value.empty()) {
                entry["value"] = value;
            }
            if (!comment.empty()) {
                entry["comment"] = comment;
            }
        }
        entries.push_back(std::move(entry));
    }
    return JsonTextResult(entries);
}

mcp::json get_text_database_value_handler(const mcp::json& arguments, const std::string&)
{
    ServerThread::Require("get_text_database_value");
    // The key is checked before the load, so a call without one does not load or make a database.
    const std::string key = RequiredText(arguments, "key");
    const std::string database = LoadedDatabase(arguments);
    RequireKey(database, key);
    mcp::json value = mcp::json::object();
    value["key"] = key;
    value["database"] = database;
    // Written even when empty, unlike in the entries listing: the key is known to exist, so ""
    // here is its actual text.
    value["value"] = GetTextDatabaseValue(database.c_str(), key.c_str());
    const std::string comment = GetTextDatabaseComment(database.c_str(), key.c_str());
    if (!comment.empty()) {
        value["comment"] = comment;
    }
    return JsonTextResult(value);
}

mcp::json set_text_database_value_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_text_database_value");
    // Checked before the load as well, so one bad entry ends the call with the databases
    // untouched.
    const std::vector<std::pair<std::string, std::string>> entries = ValueEntries(arguments);
    const std::string database = LoadedDatabase(arguments);
    // Keys are tested neither for existence nor for repeats: a key given twice is written twice,
    // the later text last, and counts as two in the reply.
    for (const auto& [key, text] : entries) {
        SetTextDatabaseValue(database.c_str(), key.c_str(), text.c_str());
    }
    return TextResult("Set " + std::to_string(entries.size()) + " key(s) in database '" + database + "'");
}

mcp::json set_text_database_comment_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_text_database_comment");
    const std::string key = RequiredText(arguments, "key");
    // The comment is optional: when absent, empty text goes to the command.
    const std::string comment = ToolArguments::String(arguments, "comment");
    const std::string database = LoadedDatabase(arguments);
    RequireKey(database, key);
    SetTextDatabaseComment(database.c_str(), key.c_str(), comment.c_str());
    return TextResult("Set comment on key '" + key + "' in database '" + database + "'");
}

mcp::json remove_text_database_key_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("remove_text_database_key");
    const std::string key = RequiredText(arguments, "key");
    // Tests the argument itself, because LoadedDatabase would turn an empty name into "Default"
    // and the removal would then reach that database alone. This path has no RequireKey, so its
    // reply does not show that the key existed anywhere.
    if (ToolArguments::String(arguments, "databaseName").empty()) {
        RemoveKeyFromAllTextDatabases(key.c_str());
        return TextResult("Removed key '" + key + "' from all text databases");
    }
    const std::string database = LoadedDatabase(arguments);
    RequireKey(database, key);
    RemoveTextDatabaseValue(database.c_str(), key.c_str());
    return TextResult("Removed key '" + key + "' from database '" + database + "'");
}

mcp::json rename_text_database_key_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("rename_text_database_key");
    const std::string oldKey = RequiredText(arguments, "oldKey");
    const std::string newKey = RequiredText(arguments, "newKey");
    const std::string database = LoadedDatabase(arguments);
    RequireKey(database, oldKey);
    // The new name must be free, so a rename cannot meet another entry's key. Renaming a key to
    // itself is refused here too, since that key exists.
    if (TextDatabaseHasKey(database.c_str(), newKey.c_str())) {
        ThrowUserError("Key '" + newKey + "' already exists in database '" + database + "'");
    }
    RenameTextDatabaseKey(database.c_str(), oldKey.c_str(), newKey.c_str());
    return TextResult("Renamed key '" + oldKey + "' to '" + newKey + "' in database '" + database + "'");
}

} // namespace KS
