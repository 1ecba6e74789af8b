/*
 * Lists, creates, updates and deletes variables for the tool calls. The three editing handlers go
 * through EditResult, which checks for edit mode and then lets DispatchVariableEdit run a one-item
 * function on the arguments or on each batch entry. Those functions validate first, borrow the
 * selection when the scope is a game object, and then issue the variable commands. The list
 * handler filters the records, pages them and releases them once the reply is built.
 */
#include "mcpserver/VariableTools.h"

#include <vector>

#include "api/VariableCommands.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/ScopedSelection.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolPaging.h"
#include "mcpserver/ToolResults.h"
#include "mcpserver/VariableScopes.h"

namespace KS {

namespace {

constexpr int kSystemSource = 2;
constexpr int kGameObjectSource = 3;
constexpr int kActionMonitorSource = 4;
constexpr int32_t kVariablePageSize = 200;

// The variable an update or delete item names, its scope's database checked to hold it.
struct NamedVariable {
    // 0 is no variable: ReadNamedVariable refuses it before anything is looked up.
    uint64_t id = 0;
    int source = 0;
};

// Steps 1 to 3 of an update or delete; the selection is lent for "game_object".
NamedVariable ReadNamedVariable(const mcp::json& item, ScopedSelection& selection)
{
    const std::string identifier = ToolArguments::String(item, "identifier");
    if (identifier.empty()) {
        ThrowUserError("Missing 'identifier' parameter");
    }
    const std::string sourceName = ToolArguments::String(item, "source");
    if (sourceName.empty()) {
        ThrowUserError("Missing 'source' parameter");
    }
    NamedVariable variable;
    variable.id = ToolArguments::Identifier(identifier);
    if (variable.id == 0) {
        ThrowUserError("'identifier' must be a numeric variable ID (e.g. '12345678'), not a variable name. Call "
                       "get_variable_list first to obtain the correct identifier.");
    }
    variable.source = ParseVariableSource(sourceName);
    if (variable.source == kGameObjectSource) {
        // VariableExists and the edit commands take no object, so for this scope the selection
        // tells them which one is meant. It has to be borrowed before the check below.
        selection.Borrow(ToolArguments::String(item, "persistentIdentifier"));
    }
    // The commands would leave an unknown id alone and the call would still answer "OK".
    if (!VariableExists(variable.id, variable.source)) {
        ThrowUserError("No variable has the identifier " + std::to_string(variable.id) + " in source '" + sourceName +
                       "'. Call get_variable_list to read the identifiers.");
    }
    return variable;
}

// A record's value where the variable lives; an ancestor's is read from the ancestor.
double RecordValue(const VariableRecord& record)
{
    // The owner's identifier goes along because the owner may be another object than the one the
    // list was asked for.
    return record.sourceTag == kGameObjectSource ? GetObjectVariableValue(record.id, record.ownerIdentifier)
                                                 : GetVariableValue(record.id, record.sourceTag);
}

mcp::json VariableObject(const VariableRecord& record)
{
    mcp::json variable = mcp::json::object();
    variable["name"] = record.name != nullptr ? record.name : "";
    // Written as text because a 64-bit id can exceed 2^53, beyond which JSON readers that hold
    // numbers as doubles lose digits.
    variable["identifier"] = std::to_string(record.id);
    variable["source"] = VariableSourceToString(record.sourceTag);
    // Action monitor records are listed without a "value" key, so a reader must not expect one on
    // each item.
    if (record.sourceTag != kActionMonitorSource) {
        variable["value"] = RecordValue(record);
    }
    return variable;
}

mcp::json EditResult(const char* tool, const mcp::json& arguments, const VariableEdit& edit)
{
    // Comes before the dispatch, so in play mode not even the first entry of a batch is applied.
    RequireEditMode(tool);
    return TextResult(DispatchVariableEdit(arguments, edit));
}

} // namespace

std::string DispatchVariableEdit(const mcp::json& arguments, const VariableEdit& edit)
{
    const auto batch = arguments.find("variables");
    // A null "variables" counts as absent, and the arguments themselves are then the one item.
    if (batch == arguments.end() || batch->is_null()) {
        return edit(arguments);
    }
    // An empty array is refused rather than answered with an empty message.
    if (!batch->is_array() || batch->empty()) {
        ThrowUserError("'variables' must be a non-empty array.");
    }
    std::string messages;
    for (size_t index = 0; index < batch->size(); ++index) {
        const mcp::json& element = (*batch)[index];
        const std::string label = "variables[" + std::to_string(index) + "]";
        // Entries are checked one at a time as the loop reaches them, so a malformed entry 2 is
        // refused after entries 0 and 1 have taken effect.
        if (!element.is_object()) {
            ThrowUserError(label + " must be an object.");
        }
        try {
            const std::string message = edit(element);
            messages += (messages.empty() ? "" : "\n") + message;
        } catch (const mcp::mcp_exception& error) {
            // Keeps the error code and wraps the text, so a missing name in the third entry reads
            // "variables[2]: Missing 'name' parameter (earlier entries were applied)". The throw
            // ends the loop, and later entries are not tried.
            throw mcp::mcp_exception(error.code(), label + ": " + error.what() + " (earlier entries were applied)");
        }
    }
    return messages;
}

std::string CreateOneVariable(const mcp::json& item)
{
    double initial = 0.0;
    // "initialValue" wins: "value" is looked at only when no number was read from the first.
    const bool hasInitial = ToolArguments::Number(item, "initialValue", initial) ||
                            ToolArguments::Number(item, "value", initial);
    const std::string name = ToolArguments::String(item, "name");
    if (name.empty()) {
        ThrowUserError("Missing 'name' parameter");
    }
    const std::string sourceName = ToolArguments::String(item, "source");
    // Without a source the variable is created in the scene, whereas an update or delete insists
    // on one.
    const int source = ParseVariableSource(sourceName.empty() ? "scene" : sourceName);
    if (source == kSystemSource) {
        ThrowUserError("Cannot create a system variable. Use 'scene', 'project', or 'game_object'.");
    }
    // Declared outside the if, so that a borrowed selection lasts through both the creation and
    // the setting of the value.
    ScopedSelection selection;
    if (source == kGameObjectSource) {
        selection.Borrow(ToolArguments::String(item, "persistentIdentifier"));
    }
    const uint64_t id = CreateNewVariable(name.c_str(), source);
    if (id == 0) {
        // This failure is a returned message, not a throw, so a batch goes on with its next entry.
        return "Failed to create variable '" + name + "'";
    }
    // Without a number the new variable keeps the value CreateNewVariable gave it; an explicit 0
    // is still set.
    if (hasInitial) {
        SetVariableValue(id, source, initial);
    }
    return "Created variable '" + name + "' with identifier: " + std::to_string(id);
}

std::string UpdateOneVariable(const mcp::json& item)
{
    // Belongs to this function and not to ReadNamedVariable, because the borrow must still hold
    // when the commands below run. DeleteOneVariable does the same.
    ScopedSelection selection;
    const NamedVariable variable = ReadNamedVariable(item, selection);
    bool changed = false;
    double value = 0.0;
    if (ToolArguments::Number(item, "value", value)) {
        SetVariableValue(variable.id, variable.source, value);
        changed = true;
    }
    const auto name = item.find("name");
    // An empty or non-string name leaves the old name in place and does not count as a change.
    if (name != item.end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
        SetVariableName(variable.id, variable.source, name->get_ref<const std::string&>().c_str());
        changed = true;
    }
    return changed ? "OK" : "No changes made";
}

std::string DeleteOneVariable(const mcp::json& item)
{
    ScopedSelection selection;
    const NamedVariable variable = ReadNamedVariable(item, selection);
    RemoveVariable(variable.id, variable.source);
    return "OK";
}

mcp::json get_variable_list_handler(const mcp::json& arguments, const std::string&)
{
    ServerThread::Require("get_variable_list");
    const std::string identifier = ToolArguments::String(arguments, "persistentIdentifier");
    // 0 stands for no object; an identifier that was given but reads as 0 is refused instead of
    // listing without the object.
    uint64_t object = 0;
    if (!identifier.empty()) {
        object = ObjectIdentifiers::Read(identifier);
        if (object == 0) {
            ThrowUserError("Game object not found: " + identifier);
        }
    }
    const std::string sourceName = ToolArguments::String(arguments, "source");
    // -1 lets records of every source through the filter below.
    const int source = sourceName.empty() ? -1 : ParseVariableSource(sourceName);
    const auto parameters = arguments.find("includeParameters");
    // Only a JSON true turns parameters on; a string "true" or a 1 counts as false.
    const bool includeParameters =
        parameters != arguments.end() && parameters->is_boolean() && parameters->get<bool>();
    // Every refusal is behind us: only now is the selection lent.
    ScopedSelection selection;
    if (object != 0) {
        selection.Borrow(identifier);
    }
    const VariableNames names = GetVariableNames(object, includeParameters, false);
    // Every match is counted, only the page's are read and built.
    std::vector<const VariableRecord*> matches;
    for (int32_t index = 0; index < names.count; ++index) {
        const VariableRecord& record = names.records[index];
        // Records whose name starts with '-' are left out of both the items and totalMatches.
        const bool separator = record.name != nullptr && record.name[0] == '-';
        // A record without a name passes when no name filter is given, and VariableObject then
        // shows it as "".
        if (!separator && MatchesNameFilter(arguments, record.name) && (source < 0 || record.sourceTag == source)) {
            matches.push_back(&record);
        }
    }
    const mcp::json page = PageOf(matches.size(), arguments, kVariablePageSize,
                                  [&matches](size_t index) { return VariableObject(*matches[index]); });
    // matches points into these records and VariableObject reads their names, so the release has
    // to wait until the page is built.
    ReleaseVariableNames(names);
    return JsonTextResult(page);
}

mcp::json create_variable_handler(const mcp::json& arguments, const std::string&)
{
    return EditResult("create_variable", arguments, CreateOneVariable);
}

mcp::json update_variable_handler(const mcp::json& arguments, const std::string&)
{
    return EditResult("update_variable", arguments, UpdateOneVariable);
}

mcp::json delete_variable_handler(const mcp::json& arguments, const std::string&)
{
    return EditResult("delete_variable", arguments, DeleteOneVariable);
}

} // namespace KS
