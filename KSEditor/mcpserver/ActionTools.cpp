#include "mcpserver/ActionTools.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/UndoCommands.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"

namespace KS {

namespace {

using SequenceEdit = mcp::json (*)(const mcp::json& edit);

[[noreturn]] void ThrowUserError(const std::string& text)
{
    throw mcp::mcp_exception(mcp::error_code::invalid_params, text);
}

// A JSON number as an int: truncated, clamped to the int range first.
int ClampedInt(const mcp::json& number)
{
    const double value = number.get<double>();
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return value >= 2147483647.0 ? INT32_MAX : int(value);
}

std::string RequiredText(const mcp::json& arguments, const char* key)
{
    const auto found = arguments.find(key);
    const std::string text = found == arguments.end() ? std::string() : found->get<std::string>();
    if (text.empty()) {
        ThrowUserError(std::string("Missing '") + key + "' parameter");
    }
    return text;
}

// The live sequence the text names. An edit refuses the editor's palette as
// well: it is the editor's own, and a drag from it copies its actions.
uint64_t ResolveActionSequenceID(const std::string& text, bool forEdit)
{
    const uint64_t sequenceID = std::strtoull(text.c_str(), nullptr, 10);
    if (IsActionSequence(sequenceID) && !(forEdit && sequenceID == GetAllActionsSequenceID())) {
        return sequenceID;
    }
    ThrowMcpError(McpErrorCategory::kUserError, "'actionID' " + text + " is not an action sequence.",
                  "Action-sequence ids are their own kind of identifier: they are not game object persistent "
                  "identifiers, and they are transient -- they change across a save/load and whenever an object is "
                  "rebuilt.",
                  "Read the current id from get_game_object_components_list (an Event component's sequence) or "
                  "from get_action_sequence, and re-query rather than caching it.");
}

// The edits of one call: each element of "items" in order, or the arguments themselves.
mcp::json DispatchActionEdit(const mcp::json& arguments, SequenceEdit edit)
{
    mcp::json messages = mcp::json::array();
    const auto items = arguments.find("items");
    if (items == arguments.end() || items->is_null()) {
        messages = edit(arguments);
    } else {
        if (arguments.contains("actionID")) {
            ThrowMcpError(McpErrorCategory::kUserError, "Pass either 'items' or a single 'actionID', not both.",
                          "'items' already names the sequence each edit applies to.",
                          "Drop the top-level 'actionID' when using 'items'.");
        }
        if (!items->is_array() || items->empty()) {
            ThrowUserError("'items' must be a non-empty array.");
        }
        const std::string count = std::to_string(items->size());
        for (size_t index = 0; index < items->size(); ++index) {
            const std::string label = "items[" + std::to_string(index) + "]";
            if (!(*items)[index].is_object()) {
                ThrowUserError(label + " must be an object.");
            }
            try {
                for (mcp::json& message : edit((*items)[index])) {
                    messages.push_back(std::move(message));
                }
            } catch (const mcp::mcp_exception& error) {
                throw mcp::mcp_exception(error.code(), label + ": " + CategorizeErrorMessage(error.code(), error.what()) +
                                                           " (" + std::to_string(index) + " of " + count +
                                                           " items attempted; earlier items were applied)");
            }
        }
    }
    // A later edit of the same action starts a step of its own.
    CloseUndoCheckpoint();
    return JsonTextResult(messages);
}

mcp::json RemoveActionsFromOneSequence(const mcp::json& edit)
{
    const uint64_t sequenceID = ResolveActionSequenceID(RequiredText(edit, "actionID"), true);
    const ActionList* list = GetActionList(sequenceID);
    if (list == nullptr) {
        ThrowUserError("Game object not found!");
    }
    const auto actions = edit.find("actions");
    if (actions == edit.end() || !actions->is_array() || actions->empty()) {
        ThrowMcpError(McpErrorCategory::kUserError, "'actions' must be a non-empty array of action indexes to delete.",
                      "Without it there is nothing to remove, and the call would report success having done nothing.",
                      "Pass the zero-based positions of the actions to delete, e.g. actions: [0, 1]. Read the "
                      "current positions with get_action_sequence.");
    }
    std::vector<int> positions;
    positions.reserve(actions->size());
    for (const mcp::json& entry : *actions) {
        if (!entry.is_number()) {
            ThrowMcpError(McpErrorCategory::kUserError, "'actions' entries must be action indexes, not objects.",
                          "This tool deletes by position in the sequence.",
                          "Pass zero-based indexes, e.g. actions: [0, 1].");
        }
        const int position = ClampedInt(entry);
        if (position < 0 || position >= list->count) {
            ThrowMcpError(McpErrorCategory::kUserError, "Action index " + std::to_string(position) + " is out of range.",
                          "The sequence has " + std::to_string(list->count) +
                              " action(s), so that position does not exist and deleting it would do nothing.",
                          "Read the current positions with get_action_sequence.");
        }
        positions.push_back(position);
    }
    // Highest first, so no deletion moves a later one; a repeat deletes once.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    int removed = 0;
    for (const int position : positions) {
        if (DeleteAction(position, sequenceID) != nullptr) {
            ++removed;
        }
    }
    return mcp::json::array({"Removed " + std::to_string(removed) + " actions."});
}

} // namespace

mcp::json remove_actions_tool_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("remove_actions");
    return DispatchActionEdit(arguments, RemoveActionsFromOneSequence);
}

} // namespace KS
