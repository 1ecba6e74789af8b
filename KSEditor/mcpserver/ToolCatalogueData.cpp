// Tools 55 to 75: variables, lists and text databases.
#include "mcp/tool_builder.h"
#include "mcpserver/ListTools.h"
#include "mcpserver/TextDatabaseTools.h"
#include "mcpserver/ToolCatalogue.h"
#include "mcpserver/VariableTools.h"

namespace KS {

namespace {

using Tool = mcp::tool_builder;

// Shared by update_variable and delete_variable, so both describe the ID in the same words. The
// parameter is declared as a string although the ID is a number, because many JSON readers hold
// numbers as doubles, which are exact only up to 9007199254740992 (2 to the power 53). A larger ID
// sent as a bare number could be rounded and then name a different variable.
constexpr const char* kVariableIdentifier =
    "The numeric variable identifier (a large integer as a string, e.g. '12345678') as returned by "
    "get_variable_list. This is NOT the variable name.";
// Used where an existing variable must be found again, in update_variable and delete_variable. The
// text says "Required", yet both tools pass false for the required flag: a batch call carries the
// source inside each entry of 'variables', and a schema that demanded it at the top level would
// reject that form. get_variable_list and create_variable have their own wording, since one treats
// the source as a filter and the other defaults to 'scene' and does not offer 'system'.
constexpr const char* kVariableSource =
    "The variable source: 'scene', 'project', 'system', 'game_object', or 'network'. Required, but supply it per "
    "entry when using 'variables'.";
// Shared by the variable tools that create, update or delete and by the list tools. It is
// registered as optional in each of them because the need for it depends on another argument: with
// source 'scene' or 'project' there is no owning object to name. A JSON schema "required" flag
// cannot express that condition, so the sentence here is what tells the client.
constexpr const char* kOwner =
    "The persistent identifier of the owning game object. Required when source is 'game_object'.";
// Reaches the tools through WithListScope. It offers three scopes, without the 'system' and
// 'network' that variables have, so it must not be swapped for kVariableSource. The stated default
// is why the parameter can be optional. create_list has its own wording, because there the source
// says where the new list goes and not where to find one.
constexpr const char* kListSource = "The list source: 'scene', 'project', or 'game_object'. Defaults to 'scene'.";
// Used by the tools that read a list or edit its rows, columns and cells, each time with the
// required flag set to true. delete_list and rename_list word it themselves to say what will
// happen to the list.
constexpr const char* kListIdentifier = "The unique identifier of the list";
// For tools where leaving the name out means the 'Default' database. Do not reuse it for
// remove_text_database_key: there an omitted name removes the key from all databases, and this
// text would tell the client that the deletion is confined to one.
constexpr const char* kDatabaseName = "The name of the text database. Defaults to 'Default'.";
// Batch schema for create_variable, update_variable and delete_variable. It says only that the
// value is an array of objects, so [{"name": "A"}, {"name": "B", "initialValue": 5}] matches, and
// so do an empty array and entries with unknown fields. The field names reach the client through
// the parameter description, which points at the single form; keep that sentence when editing
// those tools. set_list_entry and set_text_database_value list their item properties in the schema
// instead.
constexpr const char* kPlainObjects = R"({"type": "array", "items": {"type": "object"}})";

// The scope every list tool takes after its own leading parameters.
Tool& WithListScope(Tool& tool)
{
    // Changes the caller's builder in place and returns a reference to it, so a caller may either
    // pass the result straight on or ignore it and keep using its own variable. The non-const
    // reference cannot bind directly to a temporary such as Tool("x"), which is why the list tools
    // below are named locals. Both parameters are optional, and they land after whatever was added
    // before the call, so the place of the call decides the parameter order.
    return tool.with_string_param("source", kListSource, false).with_string_param("persistentIdentifier", kOwner, false);
}

} // namespace

// Registers 21 tools on the server: 4 for variables, 10 for lists and 7 for text databases. Each
// is a builder holding the name, description and parameters, bound to its handler through
// BindDispatched. Where a tool has both a single and a batch form, the fields of the single form
// are marked optional even if the operation needs them, because a batch call leaves them out; the
// descriptions carry the rule instead. Parameter names here must agree with what the handlers
// read, and the compiler cannot check that.
void ToolCatalogue::RegisterDataTools(mcp::server& server)
{
    // get_variable_list_handler
    BindDispatched(
        server,
        Tool("get_variable_list")
            .with_description(
                R"(Returns the variables visible from the given context with their current values -- which, while stopped, are the values play will start from; there is no separate default. Optionally filter by source or name. Each variable has a numeric 'identifier' required by update_variable and delete_variable, and by transform variable bindings. The response is an object: "totalMatches", "offset", "items", and "nextOffset" when more remain.)")
            .with_string_param("source",
                               "Filter by variable source: 'scene', 'project', 'system', 'game_object', or 'network'",
                               false)
            .with_string_param("persistentIdentifier",
                               "The persistent identifier of a game object. Required to see game_object-scoped "
                               "variables.",
                               false)
            .with_boolean_param("includeParameters",
                                "Include action parameters (source 'action_monitor'). These are reported without a "
                                "value, because they only have one while an action sequence is executing. Defaults to "
                                "false.",
                                false)
            .with_string_param("name", "Only return variables whose name contains this text (case-insensitive)", false)
            .with_number_param("limit", "Maximum entries to return (default 200)", false)
            .with_number_param("offset", "Index of the first match; pass back 'nextOffset' to continue", false),
        get_variable_list_handler);
    // create_variable_handler
    BindDispatched(
        server,
        Tool("create_variable")
            .with_description("Create a new variable in the specified scope")
            .with_schema_param("variables",
                               "Array of variables to create, each with the same fields as the single form. Not "
                               "atomic across entries. Omit when creating one.",
                               Schema(kPlainObjects), false)
            .with_string_param("name",
                               "The name of the variable to create. May be a path, e.g. 'Combat/Health', to place it "
                               "in a folder. Created at exactly this path: an existing variable with the same bare name "
                               "in a different folder is not reused.",
                               false)
            .with_string_param("source",
                               "Where to create the variable: 'scene', 'project', 'game_object', or 'network'. "
                               "Defaults to 'scene'.",
                               false)
            .with_string_param("persistentIdentifier", kOwner, false)
            .with_number_param("initialValue",
                               "The initial numeric value of the variable. Defaults to 0. Accepted as 'value' too, "
                               "which is what update_variable calls it.",
                               false)
            .with_number_param("value", "Synonym for 'initialValue'.", false),
        create_variable_handler);
    // update_variable_handler
    BindDispatched(server,
                Tool("update_variable")
                    .with_description("Update a variable's value and/or name. You must first call get_variable_list "
                                      "to obtain the variable's numeric identifier.")
                    .with_schema_param("variables",
                                       "Array of variables to update, each with the same fields as the single form. "
                                       "Not atomic across entries. Omit when updating one.",
                                       Schema(kPlainObjects), false)
                    .with_string_param("identifier", kVariableIdentifier, false)
                    .with_string_param("source", kVariableSource, false)
                    .with_string_param("persistentIdentifier", kOwner, false)
                    .with_number_param("value", "The new numeric value for the variable", false)
                    .with_string_param("name", "A new name for the variable", false), update_variable_handler);
    // delete_variable_handler
    BindDispatched(server,
                Tool("delete_variable")
                    .with_description("Delete a variable. You must first call get_variable_list to obtain the "
                                      "variable's numeric identifier.")
                    .with_schema_param("variables",
                                       "Array of variables to delete, each with the same fields as the single form. "
                                       "Not atomic across entries. Omit when deleting one.",
                                       Schema(kPlainObjects), false)
                    .with_string_param("identifier", kVariableIdentifier, false)
                    .with_string_param("source", kVariableSource, false)
                    .with_string_param("persistentIdentifier", kOwner, false), delete_variable_handler);
    // This tool has no parameters of its own, so the scope pair added in the bind call is its
    // whole parameter list. As both are optional, a call with no arguments is valid and, by the
    // stated default, asks for the scene's lists.
    Tool listNames("get_list_names");
    listNames.with_description("Returns a list of all lists in the specified scope, with row and column counts");
    // get_list_names_handler
    BindDispatched(server, WithListScope(listNames), get_list_names_handler);
    // The identifier goes in before WithListScope runs, giving the order listIdentifier, source,
    // persistentIdentifier. Only the identifier is required. Since the source defaults to 'scene',
    // a client reading a project list has to pass 'project' along with the identifier.
    Tool listContents("get_list_contents");
    listContents.with_description("Returns the full contents of a list including column names and all row data")
        .with_string_param("listIdentifier", kListIdentifier, true);
    // get_list_contents_handler
    BindDispatched(server, WithListScope(listContents), get_list_contents_handler);
    // create_list_handler
    BindDispatched(server, Tool("create_list")
                            .with_description("Create a new list in the specified scope")
                            .with_string_param("name", "The name of the list to create", true)
                            .with_string_param("source",
                                               "Where to create the list: 'scene', 'project', or 'game_object'. "
                                               "Defaults to 'scene'.",
                                               false)
                            .with_string_param("persistentIdentifier", kOwner, false), create_list_handler);
    // Takes one list per call, with no batch form, and the identifier is required so that a call
    // without it does not fit the schema. The scope parameters say where to look for the list and,
    // being optional, follow it.
    Tool deleteList("delete_list");
    deleteList.with_description("Delete a list")
        .with_string_param("listIdentifier", "The unique identifier of the list to delete", true);
    // delete_list_handler
    BindDispatched(server, WithListScope(deleteList), delete_list_handler);
    // The list is selected by identifier, which leaves 'name' free to mean the new name. Both are
    // required. The scope added afterwards locates the list; its wording offers no way to move the
    // list to another scope.
    Tool renameList("rename_list");
    renameList.with_description("Rename an existing list")
        .with_string_param("listIdentifier", "The unique identifier of the list to rename", true)
        .with_string_param("name", "The new name for the list", true);
    // rename_list_handler
    BindDispatched(server, WithListScope(renameList), rename_list_handler);
    // Built in two steps because it has parameters on both sides of the shared scope. The final
    // order is listIdentifier, source, persistentIdentifier, beforeRow, value, with the one
    // required parameter first.
    Tool addRow("add_list_row");
    addRow.with_description("Insert a new row into a list").with_string_param("listIdentifier", kListIdentifier, true);
    // The returned reference is used for the chain and then dropped; addRow itself now holds the
    // additions and is what gets bound. By its description, beforeRow 0 puts the new row ahead of
    // all others, while -1 or no value appends, so a list of 3 rows gets its new one at index 3.
    // 'value' fills just the first entry of the row; cells in further columns are set through
    // set_list_entry.
    WithListScope(addRow)
        .with_number_param("beforeRow", "Insert before this row index. -1 or omit to append at the end.", false)
        .with_number_param("value", "The default numeric value for the new row's first entry. Defaults to 0.", false);
    // add_list_row_handler
    BindDispatched(server, addRow, add_list_row_handler);
    // Unlike beforeRow in add_list_row, 'row' is required and has no -1 form, so leaving it out
    // cannot be read as "the last row". Indexes start at 0: in a list of 3 rows the valid ones are
    // 0, 1 and 2.
    Tool removeRow("remove_list_row");
    removeRow.with_description("Remove a row from a list")
        .with_string_param("listIdentifier", kListIdentifier, true)
        .with_number_param("row", "The zero-based row index to remove", true);
    // remove_list_row_handler
    BindDispatched(server, WithListScope(removeRow), remove_list_row_handler);
    // There is no row or position parameter, because the new column applies to the whole list.
    // Like add_list_row, this tool is finished in a second statement so that its optional
    // parameter follows the scope.
    Tool addColumn("add_list_column");
    addColumn.with_description("Add a new column to all rows in a list")
        .with_string_param("listIdentifier", kListIdentifier, true);
    // A column added without a name can be given one later through set_list_column_name. The chain
    // edits addColumn in place, so the bind call that follows sees the name parameter although the
    // result of this statement is ignored.
    WithListScope(addColumn).with_string_param("name", "Optional name for the new column", false);
    // add_list_column_handler
    BindDispatched(server, addColumn, add_list_column_handler);
    // Here 'name' is the column's name, whereas in rename_list the same key is the list's name.
    // All three leading parameters are required; the column is chosen by its zero-based index, so
    // 0 is the first column, and not by its current name.
    Tool columnName("set_list_column_name");
    columnName.with_description("Set the name of a column in a list")
        .with_string_param("listIdentifier", kListIdentifier, true)
        .with_number_param("column", "The zero-based column index", true)
        .with_string_param("name", "The new column name", true);
    // set_list_column_name_handler
    BindDispatched(server, WithListScope(columnName), set_list_column_name_handler);
    // One tool serves two forms. A single call gives row, column and a value; a batch call gives
    // 'entries', so a table of 2 rows and 2 columns takes one call with 4 objects. Row and column
    // are therefore optional in the schema, while listIdentifier stays required because all cells
    // of a batch go to that one list. The item properties repeat the single-form fields by hand,
    // so a new field has to be added in both places.
    Tool listEntry("set_list_entry");
    listEntry
        .with_description("Set one or more cells in a list. Entry type can be 'value' (numeric), 'string', or "
                          "'variable'. Pass 'entries' to fill a whole table in a single call rather than one call per "
                          "cell.")
        .with_string_param("listIdentifier", kListIdentifier, true)
        .with_schema_param(
            "entries",
            "Array of cells, each with 'row', 'column' and the same value fields as the single form. All cells go to "
            "the list named above. Omit when setting one cell.",
            Schema(R"({"type": "array", "items": {"type": "object", "properties": {"row": {"type": "integer"}, "column": {"type": "integer"}, "entryType": {"type": "string"}, "value": {"type": "number"}, "stringValue": {"type": "string"}, "variableIdentifier": {"type": "string"}, "variableSource": {"type": "string"}}}})"),
            false)
        .with_number_param("row", "The zero-based row index. Omit when using 'entries'.", false)
        .with_number_param("column", "The zero-based column index. Omit when using 'entries'.", false)
        .with_string_param("entryType", "The type of entry: 'value', 'string', or 'variable'. Defaults to 'value'.",
                           false);
    // entryType decides which of these fields matters: 'value' uses value, 'string' uses
    // stringValue, and 'variable' uses variableIdentifier with variableSource. None can be marked
    // required, since each applies to one kind of cell, and entryType itself may be left out,
    // which means 'value'. Keep the two sources apart: 'source' from the shared scope says where
    // the list lives, while 'variableSource' says where the variable shown in the cell lives, so a
    // scene list can refer to a project variable.
    WithListScope(listEntry)
        .with_number_param("value", "The numeric value (when entryType is 'value')", false)
        .with_string_param("stringValue", "The string value (when entryType is 'string')", false)
        .with_string_param("variableIdentifier", "The variable identifier (when entryType is 'variable')", false)
        .with_string_param("variableSource",
                           "The variable source (when entryType is 'variable'): 'scene', 'project', 'system', or "
                           "'game_object'",
                           false);
    // set_list_entry_handler
    BindDispatched(server, listEntry, set_list_entry_handler);
    // get_text_database_list_handler
    BindDispatched(server, Tool("get_text_database_list")
                            .with_description("Returns a list of all text databases in the project, with key and "
                                              "entry counts"), get_text_database_list_handler);
    // get_text_database_entries_handler
    BindDispatched(server,
                Tool("get_text_database_entries")
                    .with_description("Returns all entries in a text database, including keys, values, comments, and "
                                      "folder structure")
                    .with_string_param("databaseName",
                                       "The name of the text database to query. Defaults to 'Default'.", false),
                   get_text_database_entries_handler);
    // get_text_database_value_handler
    BindDispatched(server, Tool("get_text_database_value")
                            .with_description("Get the value and comment for a specific key in a text database")
                            .with_string_param("databaseName", kDatabaseName, false)
                            .with_string_param("key", "The key to look up", true), get_text_database_value_handler);
    // set_text_database_value_handler
    BindDispatched(
        server,
        Tool("set_text_database_value")
            .with_description("Set one or more keys in a text database. Creates keys that do not exist. Pass "
                              "'entries' to write a whole batch of strings in a single call.")
            .with_string_param("databaseName", kDatabaseName, false)
            .with_schema_param(
                "entries",
                "Array of {'key','value'} pairs, all written to the database named above. Omit when setting one key.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"key": {"type": "string"}, "value": {"type": "string"}}}})"),
                false)
            .with_string_param("key", "The key to set. Omit when using 'entries'.", false)
            .with_string_param("value", "The text value to assign to the key. Omit when using 'entries'.", false),
        set_text_database_value_handler);
    // set_text_database_comment_handler
    BindDispatched(server, Tool("set_text_database_comment")
                            .with_description("Set the comment on a key in a text database")
                            .with_string_param("databaseName", kDatabaseName, false)
                            .with_string_param("key", "The key to set the comment on", true)
                            .with_string_param("comment", "The comment text", true), set_text_database_comment_handler);
    // remove_text_database_key_handler
    BindDispatched(server,
                Tool("remove_text_database_key")
                    .with_description("Remove a key from a text database. If databaseName is omitted, removes the key "
                                      "from all databases.")
                    .with_string_param("databaseName",
                                       "The name of the text database. If omitted, the key is removed from all "
                                       "databases.",
                                       false)
                    .with_string_param("key", "The key to remove", true), remove_text_database_key_handler);
    // rename_text_database_key_handler
    BindDispatched(server, Tool("rename_text_database_key")
                            .with_description("Rename a key in a text database")
                            .with_string_param("databaseName", kDatabaseName, false)
                            .with_string_param("oldKey", "The current key name", true)
                            .with_string_param("newKey", "The new key name", true), rename_text_database_key_handler);
}

} // namespace KS
