/*
 * Answers the catalogue of action types, reads a sequence, and adds, updates or removes actions.
 * An edit handler gives DispatchActionEdit a function that edits one sequence; it runs once on the
 * arguments themselves or once for each element of 'items', and the messages are gathered into one
 * reply. Such a function resolves its sequence, checks its entries in a first pass and changes
 * actions in a second. Positions are zero-based and refer to the sequence as it stands when that
 * edit begins, except that each added action shifts the ones after it.
 */
#include "mcpserver/ActionTools.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/UndoCommands.h"
#include "core/StructDescription.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/ActionSequenceListing.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/FieldBridge.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/SpecialCases.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "mcpserver/TypeCatalogue.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

using SequenceEdit = mcp::json (*)(const mcp::json& edit);

// An absent "actions", which the items check refuses as it refuses an empty object.
const mcp::json kNoActions = mcp::json::object();
// 'WAIT', the hidden flag of a type whose waiting is configurable.
constexpr int32_t kWaitFieldID = 'WAIT';

// Empty text is refused just like an absent key, so callers get at least one character.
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
    // Text that is no number reads as 0, and IsActionSequence is left to refuse a number that
    // names no live sequence.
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

// The object "gameObjectID" names, on whose behalf the fields' variables are read and written.
uint64_t ResolveObject(const std::string& text)
{
    const uint64_t objectID = ObjectIdentifiers::Read(text);
    if (objectID == 0) {
        ThrowUserError("Invalid 'gameObjectID' parameter: no such object");
    }
    return objectID;
}

// The sequence and object of an edit that writes fields, in the order their errors are checked.
struct EditTarget {
    uint64_t sequenceID;
    uint64_t objectID;
    // Borrowed, not owned. It is the list as fetched before the edit, so an add works from the
    // list its command returns.
    const ActionList* list;
};

EditTarget ResolveEditTarget(const mcp::json& edit)
{
    // Both texts are required before either is looked up, so a missing 'gameObjectID' is reported
    // ahead of an unknown sequence.
    const std::string sequenceText = RequiredText(edit, "actionID");
    const std::string objectText = RequiredText(edit, "gameObjectID");
    const uint64_t sequenceID = ResolveActionSequenceID(sequenceText, true);
    const uint64_t objectID = ResolveObject(objectText);
    const ActionList* list = GetActionList(sequenceID);
    if (list == nullptr) {
        ThrowUserError("Invalid 'actionID' parameter");
    }
    return {sequenceID, objectID, list};
}

// An item's "fields" when present: a JSON array, else refused.
const mcp::json* FieldsOf(const mcp::json& item)
{
    const auto fields = item.find("fields");
    // Having no fields is no error: null tells the caller there is nothing to check. A "fields"
    // that is present but JSON null is refused below.
    if (fields == item.end()) {
        return nullptr;
    }
    if (!fields->is_array()) {
        ThrowUserError("Invalid 'fields' parameter: expected array.");
    }
    return &*fields;
}

// A number member as an int; false when it is absent or no number.
bool NumberMember(const mcp::json& item, const char* key, int32_t& value)
{
    // An item that is no object yields its own end and so reads as lacking the member. On false,
    // value keeps what the caller put there, which lets an add pass in its default position.
    const auto found = item.is_object() ? item.find(key) : item.end();
    if (found == item.end() || !found->is_number()) {
        return false;
    }
    value = CheckedNumbers::ClampedInt(*found);
    return true;
}

const char* WaitTypeName(int waitType)
{
    switch (waitType) {
    case kActionAlwaysWaits:
        return "always";
    case kActionNeverWaits:
        return "never";
    case kActionWaitConfigurable:
        return "configurable";
    default:
        // Null makes CatalogueEntry leave "waitType" out.
        return nullptr;
    }
}

mcp::json CatalogueEntry(const char* name, int32_t actionType)
{
    mcp::json entries = mcp::json::array({{{"name", Utf8Text(name)}, {"typeID", actionType}}});
    // No cells and object 0, because the entry describes a type and not an action in some
    // sequence.
    SerializeDescription(GetActionDescriptionByType(actionType), nullptr, 0, entries);
    mcp::json& entry = entries.back();
    const int waitType = GetActionWaitTypeByType(actionType);
    if (const char* waitName = WaitTypeName(waitType)) {
        entry["waitType"] = waitName;
    }
    // The hidden flag has no label, so the description's fields leave it out.
    if (waitType == kActionWaitConfigurable) {
        entry["fields"].push_back({{"name", "Wait for completion"}, {"id", kWaitFieldID}, {"type", "BOOLEAN"}});
    }
    AppendSpecialCaseInfo(entry, actionType);
    // entry is a reference into the local array, so it needs the explicit move; returning it by
    // name alone would copy it.
    return std::move(entry);
}

// The edits of one call: each element of "items" in order, or the arguments themselves.
mcp::json DispatchActionEdit(const mcp::json& arguments, SequenceEdit edit)
{
    mcp::json messages = mcp::json::array();
    const auto items = arguments.find("items");
    // A null 'items' counts as absent, and the call is then one edit of the top-level sequence.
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
                // Keeps the error code and puts the item's label in front, so a failure in the
                // second item starts with "items[1]: ". Exceptions of other types pass through
                // without a label.
                const std::string text = CategorizeErrorMessage(error.code(), error.what());
                throw mcp::mcp_exception(error.code(), label + ": " + text + " (" + std::to_string(index) + " of " +
                                                           count + " items attempted; earlier items were applied)");
            }
        }
    }
    // A later edit of the same action starts a step of its own.
    CloseUndoCheckpoint();
    return JsonTextResult(messages);
}

// The first loop checks the type and fields of each item and the second adds them, so an invalid
// type in the third item is refused before the first is added.
mcp::json AddActionsToOneSequence(const mcp::json& edit)
{
    const EditTarget target = ResolveEditTarget(edit);
    // Taken before anything is added: without a numeric 'atIndex' the new actions follow the
    // existing ones.
    int32_t base = target.list->count;
    NumberMember(edit, "atIndex", base);
    const auto actions = edit.find("actions");
    const mcp::json& container = actions == edit.end() ? kNoActions : *actions;
    RequireItemsArray(container, "actions");
    // Here 'actions' is an object that wraps its array as {"items": [...]}, while a removal takes
    // a plain array of indexes. RequireItemsArray comes first so that a wrong shape gets its error
    // and not the one at() throws.
    const mcp::json& items = container.at("items");
    for (const mcp::json& item : items) {
        int32_t type = 0;
        // An item without a numeric typeID is passed over in both loops and left out of the
        // reported count.
        if (!NumberMember(item, "typeID", type)) {
            continue;
        }
        if (!IsValidActionType(type)) {
            ThrowUserError("'" + std::to_string(type) + "' is not a valid action ID.");
        }
        if (const mcp::json* fields = FieldsOf(item)) {
            // Checked by type, since the action and its cells do not exist yet.
            ValidateFieldsForActionSequence(type, *fields);
        }
    }
    std::vector<std::string> unstored;
    int added = 0;
    for (size_t index = 0; index < items.size(); ++index) {
        int32_t type = 0;
        if (!NumberMember(items[index], "typeID", type)) {
            continue;
        }
        // Each item asks for the base plus its own index, so with 'atIndex' 2 three items ask for
        // 2, 3 and 4 and keep their order. The sum is made in 64 bits because a base near
        // INT32_MAX would overflow, and is then clamped back.
        const int64_t asked = int64_t(base) + int64_t(index);
        const int32_t position = int32_t(std::clamp<int64_t>(asked, INT32_MIN, INT32_MAX));
        const ActionList* list = AddActionAtIndex(type, target.sequenceID, position);
        // Nothing was added, so there is no action to write fields to and none to count.
        if (list == nullptr) {
            continue;
        }
        ++added;
        // Where the command put it: at the position when that lies before the end, else at the end.
        const int32_t last = list->count - 1;
        // With five actions after the addition, last is 4: a position of 2 lands at 2, while 9 or
        // -1 lands at 4. The fields must go to this index, or they would be written to another
        // action.
        const int32_t landed = position >= 0 && position < last ? position : last;
        const auto fields = items[index].find("fields");
        if (fields != items[index].end()) {
            WriteFieldsToActionSequence(target.sequenceID, landed, target.objectID, *fields, unstored);
        }
    }
    // Comes after the loop, so one text that was not stored does not keep the remaining actions
    // from being added.
    ThrowIfTextUnstored(unstored);
    return mcp::json::array({"Added " + std::to_string(added) + " actions."});
}

// Validates against the action already at each index, then writes in a second loop. An item whose
// index is missing or outside the sequence is passed over in both, not refused.
mcp::json UpdateOneActionSequence(const mcp::json& edit)
{
    const EditTarget target = ResolveEditTarget(edit);
    const auto actions = edit.find("actions");
    const mcp::json& container = actions == edit.end() ? kNoActions : *actions;
    RequireItemsArray(container, "actions");
    const mcp::json& items = container.at("items");
    const int32_t count = target.list->count;
    for (const mcp::json& item : items) {
        int32_t position = 0;
        if (!NumberMember(item, "index", position) || position < 0 || position >= count || !item.contains("fields")) {
            continue;
        }
        // Never null here, because the test above has found "fields" in the item; FieldsOf still
        // refuses one that is no array.
        const mcp::json* fields = FieldsOf(item);
        const ActionInfo* info = target.list->infos[position];
        if (info != nullptr && info->description != nullptr) {
            // The action's present cells go along with its description, which an add cannot offer.
            ValidateFields(info->description, *fields, target.list->fields[position]);
        }
    }
    std::vector<std::string> unstored;
    int updated = 0;
    for (const mcp::json& item : items) {
        int32_t position = 0;
        if (!NumberMember(item, "index", position) || position < 0 || position >= count) {
            continue;
        }
        // Counted by index alone, so {"index": 0} without fields still adds one to the total.
        ++updated;
        const auto fields = item.find("fields");
        if (fields != item.end()) {
            WriteFieldsToActionSequence(target.sequenceID, position, target.objectID, *fields, unstored);
        }
    }
    ThrowIfTextUnstored(unstored);
    return mcp::json::array({"Updated " + std::to_string(updated) + " actions."});
}

mcp::json RemoveActionsFromOneSequence(const mcp::json& edit)
{
    // Removing writes no fields, so no 'gameObjectID' is asked for and ResolveEditTarget is not
    // used.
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
        const int position = CheckedNumbers::ClampedInt(entry);
        // Unlike an update, a removal refuses the whole edit for one bad index, and does so before
        // the first deletion.
        if (position < 0 || position >= list->count) {
            ThrowMcpError(McpErrorCategory::kUserError,
                          "Action index " + std::to_string(position) + " is out of range.",
                          "The sequence has " + std::to_string(list->count) +
                              " action(s), so that position does not exist and deleting it would do nothing.",
                          "Read the current positions with get_action_sequence.");
        }
        positions.push_back(position);
    }
    // Highest first, so no deletion moves a later one; a repeat deletes once.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    // unique drops only equal neighbours, so it depends on the sort: [1, 3, 1] becomes [3, 1, 1]
    // and then [3, 1].
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    int removed = 0;
    for (const int position : positions) {
        // Null is taken as nothing deleted, so the reply counts only the deletions that went
        // through.
        if (DeleteAction(position, sequenceID) != nullptr) {
            ++removed;
        }
    }
    return mcp::json::array({"Removed " + std::to_string(removed) + " actions."});
}

} // namespace

mcp::json get_action_list_handler(const mcp::json& arguments, const std::string&)
{
    // CatalogueEntry is passed as the function that turns a name and type into an entry. Like
    // get_action_sequence, this only reads and does not require edit mode.
    return JsonTextResult(TypeCatalogue::Page(GetActionNames(), arguments, CatalogueEntry));
}

mcp::json get_action_sequence_handler(const mcp::json& arguments, const std::string&)
{
    const std::string sequenceText = RequiredText(arguments, "actionID");
    const std::string objectText = RequiredText(arguments, "gameObjectID");
    // False lets the editor's palette be read, though edits refuse it.
    const uint64_t sequenceID = ResolveActionSequenceID(sequenceText, false);
    const uint64_t objectID = ResolveObject(objectText);
    const auto subActions = arguments.find("getSubActions");
    // Only a boolean true asks for the nested sequences; an absent value or one of another type
    // counts as no.
    const bool subSequences = subActions != arguments.end() && subActions->is_boolean() && subActions->get<bool>();
    return JsonTextResult(ActionSequenceListing::List(sequenceID, objectID, subSequences));
}

mcp::json add_actions_tool_handler(const mcp::json& arguments, const std::string&)
{
    // Required once for the whole call, before the arguments are looked at, so no item is applied
    // outside edit mode.
    RequireEditMode("add_actions");
    return DispatchActionEdit(arguments, AddActionsToOneSequence);
}

mcp::json remove_actions_tool_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("remove_actions");
    return DispatchActionEdit(arguments, RemoveActionsFromOneSequence);
}

mcp::json update_action_sequence_tool_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_action_sequence");
    // Items run in order, so a later one that names the same sequence sees what the earlier ones
    // wrote.
    return DispatchActionEdit(arguments, UpdateOneActionSequence);
}

} // namespace KS
