/*
 * Answers the tool calls that read and edit a project's lists, turning JSON arguments into list
 * commands and their results back into JSON or text. Each handler first checks its thread or edit
 * mode, then reads its arguments into a ListAddress, whose source, owner and list go with the
 * commands. Edits of an existing list pass through EditedList, which refuses an unknown identifier
 * before anything changes. Cell writes are validated in full by ValidateListEntry and the range
 * checks of set_list_entry_handler before WriteCell runs. VisibleVariables finds the holder of a
 * bound variable for both reading and writing.
 */
#include "mcpserver/ListTools.h"

#include <unordered_map>
#include <vector>

#include "api/ListCommands.h"
#include "api/VariableCommands.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "mcpserver/VariableScopes.h"

namespace KS {

namespace {

// The database a list tool addresses and, for those that name one, the list.
struct ListAddress {
    // The scope number from ParseListSource; it has to be set before ResolveOwner, which reads it.
    int source = 0;
    uint64_t owner = 0;
    // Stays 0 in handlers that name no list; EditedList refuses 0 as an identifier.
    uint64_t list = 0;
    // The scope as text, kept so that EditedList can quote it in its error.
    std::string sourceName;
};

// "source" and "persistentIdentifier": the scope and its owner object.
ListAddress ReadScope(const mcp::json& arguments)
{
    ListAddress address;
    address.sourceName = ToolArguments::String(arguments, "source");
    // An empty source falls back to the scene, and the name is replaced as well, so a later error
    // quotes the scope really searched.
    if (address.sourceName.empty()) {
        address.sourceName = "scene";
    }
    address.source = ParseListSource(address.sourceName);
    return address;
}

void ResolveOwner(const mcp::json& arguments, ListAddress& address)
{
    // Separate from ReadScope so that EditedList and get_list_contents_handler can convert the
    // list identifier in between; until this runs the owner is 0.
    address.owner = ResolveOwnerObjectID(address.source, ToolArguments::String(arguments, "persistentIdentifier"));
}

std::string RequiredListIdentifier(const mcp::json& arguments)
{
    const std::string text = ToolArguments::String(arguments, "listIdentifier");
    if (text.empty()) {
        ThrowUserError("Missing 'listIdentifier' parameter");
    }
    return text;
}

bool ListExists(const ListAddress& address)
{
    // The records are borrowed until ReleaseListNames, so the loop only compares ids and leaves
    // through its condition instead of returning early, which would skip the release.
    const ListNames names = GetListNamesAndEmptyFolders(address.source, address.owner);
    bool found = false;
    for (int32_t index = 0; index < names.count && !found; ++index) {
        found = names.records[index].id == address.list;
    }
    ReleaseListNames(names);
    return found;
}

// The scope, the identifier and the owner, in that order; an identifier
// that names no list of the database is refused, where the commands would
// change nothing and the tool answer "OK".
ListAddress EditedList(const mcp::json& arguments, const std::string& identifier)
{
    ListAddress address = ReadScope(arguments);
    address.list = ToolArguments::Identifier(identifier);
    ResolveOwner(arguments, address);
    // The zero test comes first because get_list_names_handler shows 0 to be the id of an empty
    // folder, which must not pass for a list.
    if (address.list == 0 || !ListExists(address)) {
        ThrowUserError("No list has the identifier " + identifier + " in source '" + address.sourceName +
                       "'. Call get_list_names to read the identifiers.");
    }
    return address;
}

int32_t RowCount(const ListAddress& address)
{
    return GetListRowCount(address.list, address.source, address.owner);
}

[[noreturn]] void RowOutside(const std::string& what, int32_t row, int32_t rows)
{
    // Shared by the row checks of remove_list_row_handler and set_list_entry_handler; it always
    // throws, so the code after a call may rely on the row being in range.
    ThrowUserError(what + " " + std::to_string(row) + " is outside the list's " + std::to_string(rows) +
                   " rows. Call get_list_contents to read its rows.");
}

// The "entries" of a batch, null for the single form.
const mcp::json* EntriesBatch(const mcp::json& arguments)
{
    const auto batch = arguments.find("entries");
    // An explicit null counts as absent, so a client that fills in every optional field can still
    // use the single form. The pointer refers into the arguments and is valid only as long as they
    // are.
    return batch == arguments.end() || batch->is_null() ? nullptr : &*batch;
}

std::string EntryLabel(const mcp::json& arguments, size_t index)
{
    // Names the culprit in errors: the third entry of a batch becomes "entries[2]", while the
    // single form has no index to show.
    return EntriesBatch(arguments) != nullptr ? "entries[" + std::to_string(index) + "]" : "The entry";
}

// The variables a cell of the owner's lists can be bound to, by id: the
// owner's and its ancestors' (for lists of an object), then the shared ones.
class VisibleVariables {
public:
    struct Holder {
        // Minus one marks a variable that was not found, whose owner is then 0.
        int32_t source = -1;
        uint64_t ownerIdentifier = 0;
    };

    // Only source 3 passes its owner on as the object; for the other sources the object is 0,
    // which leaves just the shared variables.
    explicit VisibleVariables(const ListAddress& address) : mObject(address.source == 3 ? address.owner : 0) {}

    Holder Of(uint64_t variableID)
    {
        if (!mRead) {
            // Read once, at the first bound cell: most lists hold none.
            const VariableNames names = GetVariableNames(mObject, false, false);
            for (int32_t index = 0; index < names.count; ++index) {
                const VariableRecord& record = names.records[index];
                // emplace keeps the first record of an id and ignores later ones, so if an id
                // occurs twice, the holder listed earlier wins.
                mHolders.emplace(record.id, Holder{record.sourceTag, record.ownerIdentifier});
            }
            ReleaseVariableNames(names);
            // Set even when no variable came back, so an empty answer is not asked for again at
            // every bound cell. Later changes to the variables are not seen, which is why each
            // handler call makes its own object.
            mRead = true;
        }
        const auto found = mHolders.find(variableID);
        return found != mHolders.end() ? found->second : Holder();
    }

private:
    uint64_t mObject;
    bool mRead = false;
    std::unordered_map<uint64_t, Holder> mHolders;
};

// Builds the JSON of one cell from its stored type. The caller passes the same VisibleVariables
// for all cells, so the variable names are read at most once per call.
mcp::json CellObject(const ListAddress& address, int32_t row, int32_t column, VisibleVariables& variables)
{
    mcp::json cell = mcp::json::object();
    switch (GetListEntryType(row, column, address.list, address.source, address.owner)) {
    case kListEntryVariable: {
        const VariableRecord variable = GetListEntryVariable(row, column, address.list, address.source, address.owner);
        cell["type"] = "variable";
        cell["name"] = variable.name != nullptr ? variable.name : "";
        // As text the id keeps all its digits; a JSON reader that holds numbers as doubles would
        // round one above 2^53, such as 9007199254740993.
        cell["identifier"] = std::to_string(variable.id);
        cell["variableSource"] = VariableSourceToString(variables.Of(variable.id).source);
        break;
    }
    case kListEntryText:
        cell["type"] = "string";
        cell["value"] = GetListEntryString(row, column, address.list, address.source, address.owner);
        break;
    // Whatever is neither a variable nor text is read as a number.
    default:
        cell["type"] = "value";
        cell["value"] = GetListEntryValue(row, column, address.list, address.source, address.owner);
        break;
    }
    return cell;
}

// The entries of a set_list_entry call with their labels, validated whole.
std::vector<ListCell> ValidatedCells(const mcp::json& arguments)
{
    // The single form reads row, column and value from the arguments themselves, the batch form
    // from each element; both go through ValidateListEntry, so the rules for a cell are the same.
    const mcp::json* batch = EntriesBatch(arguments);
    if (batch == nullptr) {
        return {ValidateListEntry(arguments, EntryLabel(arguments, 0))};
    }
    // Only a top-level 'row' triggers the refusal; a stray 'column' beside 'entries' is ignored.
    if (arguments.contains("row")) {
        ThrowMcpError(McpErrorCategory::kUserError, "Pass either 'entries' or a single row/column, not both.",
                      "'entries' already carries the row and column of every cell it writes.",
                      "Drop the top-level 'row'/'column' when using 'entries'.");
    }
    if (!batch->is_array() || batch->empty()) {
        ThrowUserError("'entries' must be a non-empty array.");
    }
    std::vector<ListCell> cells;
    cells.reserve(batch->size());
    for (const mcp::json& entry : *batch) {
        // The number of cells gathered so far is the index of the entry at hand, so the label
        // matches its place in the batch. The first bad entry throws and the whole batch is
        // dropped.
        cells.push_back(ValidateListEntry(entry, EntryLabel(arguments, cells.size())));
    }
    return cells;
}

// Expects a cell whose kind, row and column have passed the checks; it does none itself and
// reports nothing back.
void WriteCell(const ListAddress& address, const ListCell& cell, VisibleVariables& variables)
{
    switch (cell.kind) {
    case ListCell::kString:
        SetListEntryString(cell.row, cell.column, cell.text.c_str(), address.list, address.source, address.owner);
        break;
    case ListCell::kVariable: {
        // Found by its id; an object's variable also by its object, without which
        // the cell could neither read it nor name it.
        const VariableRecord binding = {nullptr, cell.variableID, variables.Of(cell.variableID).ownerIdentifier, 0};
        SetListEntryVariable(cell.row, cell.column, address.list, address.source, address.owner, binding);
        break;
    }
    case ListCell::kValue:
        SetListEntryValue(cell.row, cell.column, address.list, address.source, address.owner, cell.value);
        break;
    }
}

} // namespace

// Turns one JSON entry into a ListCell or throws with the label in front. It checks presence and
// type only: whether row and column lie inside the list is decided in set_list_entry_handler, once
// the list is known.
ListCell ValidateListEntry(const mcp::json& entry, const std::string& label)
{
    if (!entry.is_object()) {
        ThrowUserError(label + " must be an object.");
    }
    ListCell cell;
    if (!ToolArguments::Index(entry, "row", cell.row)) {
        ThrowUserError(label + " is missing a numeric 'row'.");
    }
    if (!ToolArguments::Index(entry, "column", cell.column)) {
        ThrowUserError(label + " is missing a numeric 'column'.");
    }
    const auto typeFound = entry.find("entryType");
    // A missing entryType means a number, so row, column and value are enough for the common case.
    const std::string type = typeFound == entry.end() ? "value" : typeFound->get<std::string>();
    if (type == "value") {
        // The kind is not set on this branch, so ListCell's default has to be kValue for WriteCell
        // to store the number.
        if (!ToolArguments::Number(entry, "value", cell.value)) {
            ThrowUserError(label + " is missing a numeric 'value' for entry type 'value'.");
        }
    } else if (type == "string") {
        const auto text = entry.find("stringValue");
        // An empty string is accepted as text; only an absent or non-string value is refused.
        if (text == entry.end() || !text->is_string()) {
            ThrowUserError(label + " is missing 'stringValue' for entry type 'string'.");
        }
        cell.kind = ListCell::kString;
        cell.text = text->get<std::string>();
    } else if (type == "variable") {
        const auto identifier = entry.find("variableIdentifier");
        const auto source = entry.find("variableSource");
        const auto filled = [&entry](const mcp::json::const_iterator& found) {
            return found != entry.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
        };
        if (!filled(identifier) || !filled(source)) {
            ThrowUserError(label + " is missing 'variableIdentifier' and/or 'variableSource' for entry type "
                                   "'variable'.");
        }
        // The parsed scope is not kept: WriteCell binds by the id and the owner that
        // VisibleVariables finds, so the stated source does not pick the variable.
        ParseVariableSource(source->get<std::string>());
        cell.kind = ListCell::kVariable;
        cell.variableID = ToolArguments::Identifier(identifier->get<std::string>());
    } else {
        ThrowMcpError(McpErrorCategory::kUserError, label + " has invalid 'entryType' '" + type + "'.",
                      "A cell holds a number, a string, or a reference to a variable.",
                      "Use 'value', 'string', or 'variable'.");
    }
    return cell;
}

mcp::json get_list_names_handler(const mcp::json& arguments, const std::string&)
{
    ServerThread::Require("get_list_names");
    ListAddress address = ReadScope(arguments);
    ResolveOwner(arguments, address);
    mcp::json lists = mcp::json::array();
    // The count includes empty folders, so the answer can hold fewer lists than this: with a count
    // of 5 and two empty folders it holds 3.
    const int count = GetListAndEmptyFoldersCount(address.source, address.owner);
    for (int index = 0; index < count; ++index) {
        const uint64_t list = GetListID(index, address.source, address.owner);
        if (list == 0) {
            continue;  // an empty folder
        }
        const char* name = GetListName(list, address.source, address.owner);
        mcp::json summary = mcp::json::object();
        // A null name must become an empty string, because building a JSON string from a null
        // pointer is undefined behaviour.
        summary["name"] = name != nullptr ? name : "";
        summary["identifier"] = std::to_string(list);
        summary["rows"] = GetListRowCount(list, address.source, address.owner);
        summary["columns"] = GetListMaxColumnCount(list, address.source, address.owner);
        lists.push_back(std::move(summary));
    }
    return JsonTextResult(lists);
}

mcp::json get_list_contents_handler(const mcp::json& arguments, const std::string&)
{
    ServerThread::Require("get_list_contents");
    const std::string identifier = RequiredListIdentifier(arguments);
    ListAddress address = ReadScope(arguments);
    address.list = ToolArguments::Identifier(identifier);
    ResolveOwner(arguments, address);
    const char* name = GetListName(address.list, address.source, address.owner);
    mcp::json columnNames = mcp::json::array();
    // This is the width of the widest row, so columnNames can be longer than a given row.
    const int columns = GetListMaxColumnCount(address.list, address.source, address.owner);
    for (int column = 0; column < columns; ++column) {
        const char* columnName = GetListColumnName(column, address.list, address.source, address.owner);
        columnNames.push_back(columnName != nullptr ? columnName : "");
    }
    VisibleVariables variables(address);
    mcp::json rows = mcp::json::array();
    const int32_t rowCount = RowCount(address);
    for (int32_t row = 0; row < rowCount; ++row) {
        mcp::json cells = mcp::json::array();
        // Asked for each row because rows may differ in length: in a list three columns wide, a
        // row with one cell gives an array of one and is not padded.
        const int cellCount = GetListColumnCount(row, address.list, address.source, address.owner);
        for (int column = 0; column < cellCount; ++column) {
            cells.push_back(CellObject(address, row, column, variables));
        }
        rows.push_back(std::move(cells));
    }
    mcp::json contents = mcp::json::object();
    contents["name"] = name != nullptr ? name : "";
    contents["identifier"] = identifier;
    contents["columnNames"] = std::move(columnNames);
    contents["rows"] = std::move(rows);
    return JsonTextResult(contents);
}

mcp::json create_list_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_list");
    const std::string name = ToolArguments::String(arguments, "name");
    if (name.empty()) {
        ThrowUserError("Missing 'name' parameter");
    }
    ListAddress address = ReadScope(arguments);
    ResolveOwner(arguments, address);
    const uint64_t list = CreateNewList(name.c_str(), address.source, address.owner);
    // An identifier of 0 means no list was made; that is answered as ordinary text, not thrown, so
    // a caller has to read the text.
    return TextResult(list == 0 ? "Failed to create list '" + name + "'"
                                : "Created list '" + name + "' with identifier: " + std::to_string(list));
}

mcp::json delete_list_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_list");
    // The identifier is required before EditedList runs, so an empty one gets its own message
    // rather than the one about an unknown list.
    const ListAddress address = EditedList(arguments, RequiredListIdentifier(arguments));
    RemoveList(address.list, address.source, address.owner);
    return TextResult("OK");
}

mcp::json rename_list_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("rename_list");
    const std::string identifier = RequiredListIdentifier(arguments);
    const std::string name = ToolArguments::String(arguments, "name");
    // Checked before the list is looked up, so an empty name never reaches SetListName.
    if (name.empty()) {
        ThrowUserError("Missing 'name' parameter");
    }
    const ListAddress address = EditedList(arguments, identifier);
    SetListName(name.c_str(), address.list, address.source, address.owner);
    return TextResult("OK");
}

mcp::json add_list_row_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("add_list_row");
    const std::string identifier = RequiredListIdentifier(arguments);
    // Minus one stands for appending and stays in place when 'beforeRow' is omitted; the value
    // below stays 0 in the same way.
    int32_t before = -1;
    ToolArguments::Index(arguments, "beforeRow", before);
    double value = 0.0;
    ToolArguments::Number(arguments, "value", value);
    const ListAddress address = EditedList(arguments, identifier);
    const int32_t rows = RowCount(address);
    // The command inserts nothing past the rows and takes only -1 for the end.
    if (before > rows) {
        ThrowUserError("'beforeRow' " + std::to_string(before) + " is past the list's " + std::to_string(rows) +
                       " rows. Omit it or pass -1 to append; call get_list_contents to read the rows.");
    }
    // Any negative position is folded into -1, so -7 appends too.
    ListInsertRow(before < 0 ? -1 : before, address.list, address.source, address.owner, value);
    return TextResult("OK");
}

mcp::json remove_list_row_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("remove_list_row");
    const std::string identifier = RequiredListIdentifier(arguments);
    int32_t row = 0;
    if (!ToolArguments::Index(arguments, "row", row)) {
        ThrowUserError("Missing or invalid 'row' parameter");
    }
    const ListAddress address = EditedList(arguments, identifier);
    const int32_t rows = RowCount(address);
    // The last valid row is one below the count, so 3 rows allow 0 to 2 and an empty list refuses
    // every row.
    if (row < 0 || row >= rows) {
        RowOutside("Row", row, rows);
    }
    RemoveRow(row, address.list, address.source, address.owner);
    return TextResult("OK");
}

mcp::json add_list_column_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("add_list_column");
    const std::string identifier = RequiredListIdentifier(arguments);
    const auto name = arguments.find("name");
    const ListAddress address = EditedList(arguments, identifier);
    ListInsertColumnToAllRows(address.list, address.source, address.owner);
    // The name is optional: without one, or with one that is not a string, the column is still
    // added and stays unnamed here.
    if (name != arguments.end() && name->is_string()) {
        // Read after the insertion so that the width includes the new column: a list 3 wide
        // becomes 4 wide and index 3 gets the name. A width of 0 would give index -1, hence the
        // test.
        const int columns = GetListMaxColumnCount(address.list, address.source, address.owner);
        if (columns > 0) {
            SetListColumnName(columns - 1, name->get_ref<const std::string&>().c_str(), address.list, address.source,
                              address.owner);
        }
    }
    return TextResult("OK");
}

mcp::json set_list_column_name_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_list_column_name");
    const std::string identifier = RequiredListIdentifier(arguments);
    int32_t column = 0;
    if (!ToolArguments::Index(arguments, "column", column)) {
        ThrowUserError("Missing or invalid 'column' parameter");
    }
    // Unlike a list's name, a column's is not tested for being empty, so an empty one is passed on
    // to the command.
    const std::string name = ToolArguments::String(arguments, "name");
    const ListAddress address = EditedList(arguments, identifier);
    if (column < 0) {
        ThrowUserError("Column " + std::to_string(column) + " is no column: columns count from 0.");
    }
    SetListColumnName(column, name.c_str(), address.list, address.source, address.owner);
    return TextResult("OK");
}

mcp::json set_list_entry_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_list_entry");
    const std::string identifier = RequiredListIdentifier(arguments);
    // The entries' form is checked before the list is looked up, and their ranges in a loop of
    // their own before the first write. If entries[0] is fine and entries[1] names row 5 of a
    // 5-row list, neither is written.
    const std::vector<ListCell> cells = ValidatedCells(arguments);
    const ListAddress address = EditedList(arguments, identifier);
    const int32_t rows = RowCount(address);
    // Taken once, before any write, so all entries are measured against the original width; an
    // entry cannot count on columns that an earlier one in the batch would add.
    const int32_t widest = GetListMaxColumnCount(address.list, address.source, address.owner);
    for (size_t index = 0; index < cells.size(); ++index) {
        const ListCell& cell = cells[index];
        if (cell.row < 0 || cell.row >= rows) {
            RowOutside(EntryLabel(arguments, index) + "'s row", cell.row, rows);
        }
        // The setters lengthen a row that far and no further.
        if (cell.column < 0 || cell.column >= widest + kListColumnGrowth) {
            ThrowUserError(EntryLabel(arguments, index) + "'s column " + std::to_string(cell.column) +
                           " is outside 0 to " + std::to_string(widest + kListColumnGrowth - 1) +
                           ", the widest row plus " + std::to_string(int(kListColumnGrowth)) + ".");
        }
    }
    VisibleVariables variables(address);
    // Cells are written in the order given, so when two entries name the same cell the later one
    // stands.
    for (const ListCell& cell : cells) {
        WriteCell(address, cell, variables);
    }
    // Counts the entries written, not distinct cells: two entries for one cell are reported as 2.
    return TextResult(cells.size() == 1 ? "Set 1 list entry."
                                        : "Set " + std::to_string(cells.size()) + " list entries.");
}

} // namespace KS
