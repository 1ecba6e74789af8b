/*
 * Carries out the tool calls that create, parent, enable, duplicate, save, list, delete, transform
 * and reorder game objects. The create, duplicate and transform calls take one object or an array;
 * both become a list of pointers into the call's arguments, so the same loop serves either form.
 * Transform and draw-order calls finish their checks before the first write, while create and
 * duplicate calls work through their items one by one. Records come from a buffer the scene owns,
 * so what is needed after a further command is copied out first. Handlers that edit the scene end
 * in Finished, which closes the undo step.
 */
#include "mcpserver/ObjectTools.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api/ConstructionCommands.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnippetCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/NameFilter.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/SelectionBorrow.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolPaging.h"
#include "mcpserver/ToolResults.h"
#include "platform/FolderDescription.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

constexpr int32_t kListPageSize = 200;

// Ends the call's steps: a rename by the next call, or the user's typing,
// starts a step of its own.
mcp::json Finished(const std::string& text)
{
    CloseUndoCheckpoint();
    return TextResult(text);
}

// The object a batch entry names by its "persistentIdentifier"; throws when it names none.
uint64_t EntryObject(const mcp::json& item, const std::string& label)
{
    if (!item.is_object()) {
        ThrowUserError(label + " must be an object.");
    }
    const auto identifier = item.find("persistentIdentifier");
    // An identifier of another JSON type makes get throw the JSON library's own error.
    const std::string text = identifier == item.end() ? std::string() : identifier->get<std::string>();
    if (text.empty()) {
        ThrowUserError(label + " is missing 'persistentIdentifier'.");
    }
    const uint64_t objectID = ObjectIdentifiers::Read(text);
    if (!ObjectIdentifiers::Exists(objectID)) {
        // The message carries the text instead of the label, so the caller can still find the
        // failing entry of a batch.
        ThrowUserError("Game object not found: " + text);
    }
    return objectID;
}

// A batch call's array; null for the single form, the array's key absent or null. Refuses the single form's key
// beside the array, and an array that is empty or no array.
const mcp::json* BatchArray(const mcp::json& arguments, const std::string& arrayKey, const std::string& singleKey,
                            const std::string& why)
{
    const auto found = arguments.find(arrayKey);
    if (found == arguments.end() || found->is_null()) {
        return nullptr;
    }
    // contains is true for a null value as well, so "name": null beside "objects" is refused too.
    if (arguments.contains(singleKey)) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "Pass either '" + arrayKey + "' or a single '" + singleKey + "', not both.", why,
                      "Drop the top-level '" + singleKey + "' when using '" + arrayKey + "'.");
    }
    if (!found->is_array() || found->empty()) {
        ThrowUserError("'" + arrayKey + "' must be a non-empty array.");
    }
    // Points into the arguments, so it is valid for as long as they are.
    return &*found;
}

// The items of a create call: the elements of "objects", or the arguments
// themselves.
std::vector<const mcp::json*> CreateItems(const mcp::json& arguments)
{
    const mcp::json* objects =
        BatchArray(arguments, "objects", "name", "'objects' already carries the name of every object it creates.");
    if (objects == nullptr) {
        // The single form returns the address of the arguments themselves; create_go_handler
        // compares against it to tell the two forms apart.
        return {&arguments};
    }
    std::vector<const mcp::json*> items;
    items.reserve(objects->size());
    for (const mcp::json& element : *objects) {
        if (!element.is_object()) {
            // Each earlier element was added to items, so its size is the index of the element
            // being read.
            ThrowUserError("objects[" + std::to_string(items.size()) + "] must be an object.");
        }
        items.push_back(&element);
    }
    return items;
}

// Reads the whole record, replaces its name and writes it back, so the other fields return as they
// were read. The record borrows the name's buffer, which has to last until UpdateObjectInfo
// returns.
void Rename(uint64_t objectID, const std::string& name)
{
    ::ObjectInfo info = {};
    DescribeObject(&info, objectID);
    info.name = name.c_str();
    UpdateObjectInfo(objectID, info);
}

// Puts the object under an item's non-empty "parentIdentifier" as its last child; "0" names no object.
void ApplyParent(uint64_t objectID, const mcp::json& item, const std::string& label)
{
    const auto parent = item.find("parentIdentifier");
    if (parent == item.end()) {
        return;
    }
    const std::string parentText = parent->get<std::string>();
    if (parentText.empty()) {
        return;
    }
    const uint64_t parentID = ObjectIdentifiers::Read(parentText);
    // Read gives 0 for text that names no object. set_game_object_parent_handler passes 0 to mean
    // the scene root, so 0 is refused here before it could be taken that way.
    if (parentID == 0 || !SetObjectParent(objectID, parentID, -1)) {
        ThrowUserError(label + " has an invalid 'parentIdentifier': no such object");
    }
}

uint64_t CreateItem(const mcp::json& item, const std::string& label)
{
    const auto name = item.find("name");
    // Read before the object is created, so a name of another JSON type throws while the scene is
    // still unchanged.
    const std::string text = name == item.end() ? std::string("Untitled Game Object") : name->get<std::string>();
    const uint64_t objectID = CreateEmptyGameObject();
    if (objectID == 0) {
        throw mcp::mcp_exception(mcp::error_code::internal_error, "Failed to create game object");
    }
    Rename(objectID, text);
    ApplyParent(objectID, item, label);
    // Without the key the object keeps the state CreateEmptyGameObject gave it.
    const auto enabled = item.find("enabled");
    if (enabled != item.end()) {
        SetObjectEnabled(objectID, enabled->get<bool>() ? 1 : 0);
    }
    return objectID;
}

// The items of a duplicate call, each checked to name an object before anything is copied.
std::vector<const mcp::json*> DuplicateItems(const mcp::json& arguments)
{
    const mcp::json* items = BatchArray(arguments, "items", "persistentIdentifier",
                                        "'items' already names the source of every copy it makes.");
    if (items == nullptr) {
        // Called for its checks alone; DuplicateItem looks the source up again when it copies.
        EntryObject(arguments, "The request");
        return {&arguments};
    }
    std::vector<const mcp::json*> checked;
    checked.reserve(items->size());
    for (const mcp::json& item : *items) {
        EntryObject(item, "items[" + std::to_string(checked.size()) + "]");
        checked.push_back(&item);
    }
    return checked;
}

// The copy of the source among the objects a duplicate selected: the first, in list order, whose parent is no copy.
uint64_t TopCopy(const std::vector<uint64_t>& before, const std::string& label)
{
    // The selection holds the copies, a few; the scene may hold 100,000 objects, so the set is of the few.
    std::unordered_set<uint64_t> copies;
    // Starts from everything selected and strikes out what existed before, which leaves the new
    // objects. If P with its child C was copied as P2 and C2, the set becomes {P2, C2}; C2's
    // parent is in the set and P2's is not, so P2 is returned even when C2 is listed first.
    const int selected = GetSelectedCount();
    for (int index = 0; index < selected; ++index) {
        copies.insert(GetSelectedID(index));
    }
    // Removes objects that were there before the copy and are still selected. If nothing is left,
    // both loops end early and the throw below reports the failure.
    for (size_t index = 0; index < before.size() && !copies.empty(); ++index) {
        copies.erase(before[index]);
    }
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    for (int index = 0; index < count && !copies.empty(); ++index) {
        if (copies.count(records[index].id) != 0 && copies.count(records[index].parentId) == 0) {
            return records[index].id;
        }
    }
    throw mcp::mcp_exception(mcp::error_code::internal_error, label + ": failed to duplicate game object");
}

uint64_t DuplicateItem(const mcp::json& item, const std::string& label)
{
    const uint64_t source = EntryObject(item, label);
    // Taken before the copy, because TopCopy needs the earlier ids to recognise the new ones. It
    // is read again for each item, so copies made for earlier items count as existing objects.
    const std::vector<uint64_t> before = ObjectIdentifiers::CurrentSceneObjectIDs();
    DuplicateObject(source);
    const uint64_t copy = TopCopy(before, label);
    const auto name = item.find("name");
    // A name that is no string is ignored here, while CreateItem throws on it. The copy then keeps
    // the name DuplicateObject gave it.
    if (name != item.end() && name->is_string()) {
        Rename(copy, name->get<std::string>());
    }
    ApplyParent(copy, item, label);
    return copy;
}

// Whether a snippet path, project-relative once the project folder's prefix is gone, could lead outside it.
bool LeavesProject(std::string path)
{
    const std::string& project = ServerThread::Editor()->GetProjectListing().fullPath;
    // A plain text comparison of the prefix. With a project folder of "/p/Game/", the path
    // "/p/Game/Snippets/A.snip" becomes "Snippets/A.snip", and the tests below see the relative
    // part.
    if (!project.empty() && path.compare(0, project.size(), project) == 0) {
        path.erase(0, project.size());
    }
    // A leading separator makes the path rooted, and a colon in second place marks a drive, as in
    // "C:/x" or "C:x".
    if ((!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':')) {
        return true;
    }
    // Compares whole components, so "a/../b" is refused and "a..b" is not. For the last component
    // end is npos; the length is then larger than what remains, and substr stops at the end of the
    // text.
    for (size_t start = 0;;) {
        const size_t end = path.find_first_of("/\\", start);
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

// A listed record, copied out of the scene's buffer before any further command may rebuild it.
struct ListedObject {
    std::string name;
    std::string layerPath;
    uint64_t id;
    int32_t layer;
    bool enabled;
    // A unique id, like id; ListedItem turns it into a persistent one for the reply.
    uint64_t parentId;
    uint64_t persistentId;
};

// The scene's records and the indexes of those whose names match; a listing costs one test per record.
struct Matches {
    const GameObjectRecord* records = nullptr;  // the scene's buffer
    // Positions in records, in list order. They hold as long as no command rebuilds the buffer.
    std::vector<int> indexes;
};

Matches MatchingObjects(const mcp::json& arguments)
{
    Matches matches;
    int count = 0;
    GetGameObjectList(&matches.records, &count);
    const NameFilter filter(arguments);
    for (int index = 0; index < count; ++index) {
        // A null name is tested as an empty one: it passes without a filter and fails with one.
        if (filter.Matches(matches.records[index].name != nullptr ? matches.records[index].name : "")) {
            matches.indexes.push_back(index);
        }
    }
    return matches;
}

ListedObject Listed(const GameObjectRecord& record)
{
    // The values follow the field order of ListedObject, so a change there has to be made here
    // too. Null texts become empty ones because a std::string cannot be built from a null pointer.
    return {record.name != nullptr ? record.name : "", record.layerPath != nullptr ? record.layerPath : "",
            record.id, record.layer, record.enabled != 0, record.parentId, record.persistentId};
}

mcp::json Transform(double x, double y, double rotation, double scaleX, double scaleY)
{
    mcp::json transform = mcp::json::object();
    transform["position"] = {{"x", x}, {"y", y}};
    transform["rotation"] = rotation;
    transform["scale"] = {{"x", scaleX}, {"y", scaleY}};
    return transform;
}

// Adds nothing for id 0, an unbound channel, so the object stays empty when no channel is bound
// and ListedItem can leave it out. The id is written as text because a JSON number may lose
// precision above 2^53.
void AppendTransformVariable(mcp::json& target, const char* key, uint64_t variableID, uint64_t objectID)
{
    if (variableID == 0) {
        return;
    }
    const char* name = GetVariableName(variableID, objectID);
    target[key] = {{"identifier", std::to_string(variableID)}, {"name", name != nullptr ? name : ""}};
}

mcp::json ListedItem(const ListedObject& object, bool details, bool transform)
{
    mcp::json item = mcp::json::object();
    item["name"] = object.name;
    item["persistentIdentifier"] = std::to_string(object.persistentId);
    if (details) {
        item["layer"] = object.layer;
        item["layerPath"] = object.layerPath;
        item["enabled"] = object.enabled;
        item["parentIdentifier"] = std::to_string(GetGameObjectPersistentID(object.parentId));
    }
    // The costly part of an item: one describe, one world-transform call and a name lookup for
    // each bound channel. It is done when the call asked for transforms.
    if (transform) {
        ::ObjectInfo info = {};
        DescribeObject(&info, object.id);
        item["localTransform"] = Transform(info.x, info.y, info.rotation, info.scaleX, info.scaleY);
        // Filled in channel order: x, y, rotation, scale x, scale y.
        float world[5] = {};
        GetObjectWorldTransform(object.id, &world[0], &world[1], &world[2], &world[3], &world[4]);
        item["worldTransform"] = Transform(world[0], world[1], world[2], world[3], world[4]);
        mcp::json variables = mcp::json::object();
        AppendTransformVariable(variables, "xVariable", info.xVariable, object.id);
        AppendTransformVariable(variables, "yVariable", info.yVariable, object.id);
        AppendTransformVariable(variables, "rotationVariable", info.rotationVariable, object.id);
        AppendTransformVariable(variables, "scaleXVariable", info.scaleXVariable, object.id);
        AppendTransformVariable(variables, "scaleYVariable", info.scaleYVariable, object.id);
        if (!variables.empty()) {
            item["transformVariables"] = std::move(variables);
        }
    }
    return item;
}

// The five transform values in the order of the record's variable ids: x, y, rotation, scale x, scale y.
constexpr size_t kChannels = 5;
// An index means the same channel here, in kBindingKeys, in TransformEntry's bindings and in the
// pointer lists of ApplyTransform. A change of order has to be made in all of them, or a value
// lands in another channel.
constexpr std::array<const char*, kChannels> kValueKeys = {"x", "y", "rotation", "scaleX", "scaleY"};
constexpr std::array<const char*, kChannels> kBindingKeys = {"xVariable", "yVariable", "rotationVariable",
                                                             "scaleXVariable", "scaleYVariable"};
// The sourceTag of a variable that belongs to a game object. BindTransformVariable compares the
// owner of these variables as well as their id.
constexpr int32_t kGameObjectSource = 3;
constexpr uint64_t kEmptyFolder = ~uint64_t(0);  // a layer-list entry naming an empty folder

// One channel's binding as an entry asks for it.
struct Binding {
    // False leaves the channel's present binding alone, which differs from true with variable 0, a
    // request to remove it.
    bool given = false;
    uint64_t variable = 0;  // 0 unbinds
    uint64_t owner = 0;     // the object's own persistent identifier for its own variable, else 0
};

// A transform entry that passed every check, ready to apply.
struct TransformEntry {
    // Points into the call's arguments, which outlive the checked entries.
    const mcp::json* entry;
    uint64_t objectID;
    bool worldSpace;
    std::array<Binding, kChannels> bindings;
};

// The variable a binding names among those visible from the object. A game-object variable counts only when it is
// the object's own: the binding's owner is the object itself, so a parent's would bind to nothing.
Binding BindTransformVariable(const mcp::json& value, const char* key, uint64_t objectID)
{
    // Takes either the bare identifier or an object holding it under "identifier". The second is
    // the shape a listing writes under "transformVariables", so a listed binding can be passed
    // back unchanged.
    const mcp::json* text = &value;
    if (value.is_object()) {
        const auto identifier = value.find("identifier");
        text = identifier == value.end() ? nullptr : &*identifier;
    }
    if (text == nullptr || !text->is_string()) {
        ThrowMcpError(McpErrorCategory::kUserError, std::string("'") + key + "' must be a variable identifier string.",
                      "Transform channels bind by identifier because variable names are not unique across scopes.",
                      "Take the 'identifier' of the variable you want from get_variable_list, or pass \"\" to "
                      "unbind.");
    }
    const std::string& identifier = text->get_ref<const std::string&>();
    if (identifier.empty()) {
        return {true, 0, 0};
    }
    // Text without leading digits becomes 0. The loop does not run for 0, so such text ends in the
    // error below.
    const uint64_t variableID = std::strtoull(identifier.c_str(), nullptr, 10);
    const uint64_t self = GetGameObjectPersistentID(objectID);
    Binding binding;
    // The names have to be handed back with ReleaseVariableNames. That is why the loop breaks
    // instead of returning, and why the error is thrown after the release.
    const ::VariableNames names = GetVariableNames(objectID, true, false);
    // Id 0 is a separator's, never a variable's.
    for (int32_t index = 0; variableID != 0 && index < names.count; ++index) {
        const ::VariableRecord& record = names.records[index];
        // Says that some game object owns the variable, not which one; the comparison with self
        // decides that. A scene variable therefore passes on its id alone, while one with this tag
        // also needs this object as its owner.
        const bool own = record.sourceTag == kGameObjectSource;
        if (record.id == variableID && (!own || record.ownerIdentifier == self)) {
            binding = {true, variableID, own ? self : 0};
            break;
        }
    }
    ReleaseVariableNames(names);
    if (!binding.given) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "No variable with identifier '" + identifier + "' is visible from this object.",
                      "A channel can only be bound to a variable that exists and is in scope: scene, project and "
                      "system variables, or this object's own. Another object's object-scoped variables are not "
                      "bindable.",
                      "List what is in scope with get_variable_list (pass this object's persistentIdentifier to "
                      "include its own variables) and use an 'identifier' from that.");
    }
    return binding;
}

// The entries of a transform call: the elements of "objects", or the arguments themselves.
std::vector<const mcp::json*> TransformEntries(const mcp::json& arguments)
{
    const mcp::json* objects = BatchArray(arguments, "objects", "persistentIdentifier",
                                          "'objects' already names the object each transform applies to.");
    if (objects == nullptr) {
        return {&arguments};
    }
    std::vector<const mcp::json*> entries;
    entries.reserve(objects->size());
    for (const mcp::json& element : *objects) {
        // Elements are not checked here, since EntryObject refuses one that is no object and can
        // name its label.
        entries.push_back(&element);
    }
    return entries;
}

// Every check of one entry, "worldSpace" and the float range included, so a failing entry anywhere in a batch
// changes nothing.
TransformEntry CheckedTransform(const mcp::json& entry, const std::string& label)
{
    // EntryObject runs first, so the lookups below work on a JSON object that names an existing
    // game object.
    TransformEntry checked{&entry, EntryObject(entry, label), false, {}};
    const auto world = entry.find("worldSpace");
    checked.worldSpace = world != entry.end() && world->get<bool>();
    for (const char* key : kValueKeys) {
        const auto value = entry.find(key);
        // ReplaceGiven later narrows these numbers to float, so the range is tested while nothing
        // has been written. Values of other types pass because ReplaceGiven skips them.
        if (value != entry.end() && value->is_number() && !CheckedNumbers::FitsFloat(value->get<double>())) {
            ThrowUserError(label + " has '" + key + "' outside the 32-bit float range.");
        }
    }
    // Presence of the key is enough, so an unbinding "" together with a true "worldSpace" is
    // refused as well.
    const bool binds = std::any_of(kBindingKeys.begin(), kBindingKeys.end(),
                                   [&entry](const char* key) { return entry.contains(key); });
    if (binds && checked.worldSpace) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      label + " sets 'worldSpace' together with a transform variable binding.",
                      "Variables drive an object's LOCAL position, rotation and scale; there is no world-space "
                      "equivalent to bind.",
                      "Drop 'worldSpace' for the call that binds variables, or bind them in a separate call.");
    }
    for (size_t channel = 0; channel < kChannels; ++channel) {
        const auto value = entry.find(kBindingKeys[channel]);
        if (value != entry.end()) {
            // A channel whose key is absent keeps its default Binding, with given false, and
            // ApplyTransform skips it.
            checked.bindings[channel] = BindTransformVariable(*value, kBindingKeys[channel], checked.objectID);
        }
    }
    return checked;
}

// The entry's numbers over the values it gives, in kValueKeys order; a value of another type is ignored.
void ReplaceGiven(const mcp::json& entry, const std::array<float*, kChannels>& values)
{
    for (size_t channel = 0; channel < kChannels; ++channel) {
        // A value that is not given keeps what its pointer already holds: {"x": 5} changes the
        // first float and leaves the other four as the caller read them.
        const auto value = entry.find(kValueKeys[channel]);
        if (value != entry.end() && value->is_number()) {
            *values[channel] = float(value->get<double>());
        }
    }
}

// Written through the object's record in either space, so a world-space move is an undo step as a local one is.
void ApplyTransform(const TransformEntry& checked)
{
    ::ObjectInfo info = {};
    // Read when the entry is applied, not when it is checked. If a batch names one object twice,
    // the second entry builds on what the first one wrote.
    DescribeObject(&info, checked.objectID);
    if (checked.worldSpace) {
        float world[kChannels] = {};
        // Starts from the object's present world values, so an entry giving just "x" keeps its
        // world y, rotation and scale. The complete set is then converted into the local values
        // the record stores.
        GetObjectWorldTransform(checked.objectID, &world[0], &world[1], &world[2], &world[3], &world[4]);
        ReplaceGiven(*checked.entry, {&world[0], &world[1], &world[2], &world[3], &world[4]});
        GetLocalTransformForWorld(checked.objectID, world[0], world[1], world[2], world[3], world[4], &info.x,
                                  &info.y, &info.rotation, &info.scaleX, &info.scaleY);
    } else {
        ReplaceGiven(*checked.entry, {&info.x, &info.y, &info.rotation, &info.scaleX, &info.scaleY});
    }
    // These pointers and the owners below follow the order of kBindingKeys, so one channel index
    // reaches the variable and its owner.
    const std::array<uint64_t*, kChannels> variables = {&info.xVariable, &info.yVariable, &info.rotationVariable,
                                                        &info.scaleXVariable, &info.scaleYVariable};
    const std::array<uint64_t*, kChannels> owners = {&info.xVariableOwner, &info.yVariableOwner,
                                                     &info.rotationVariableOwner, &info.scaleXVariableOwner,
                                                     &info.scaleYVariableOwner};
    for (size_t channel = 0; channel < kChannels; ++channel) {
        // Variable and owner are written as a pair. Unbinding sets both to 0, so no owner is left
        // behind for a variable that is gone.
        if (checked.bindings[channel].given) {
            *variables[channel] = checked.bindings[channel].variable;
            *owners[channel] = checked.bindings[channel].owner;
        }
    }
    // One write carries the transform values and the bindings together.
    UpdateObjectInfo(checked.objectID, info);
}

// The objects a draw-order call moves, in the order given: every element is read before any object is looked for.
std::vector<uint64_t> RequestedOrder(const mcp::json& arguments, bool single)
{
    if (single) {
        // The caller passes single as true after finding a non-null value under this key, so at
        // finds it.
        const std::string text = arguments.at("persistentIdentifier").get<std::string>();
        if (text.empty()) {
            ThrowUserError("Missing 'persistentIdentifier' parameter");
        }
        return {ObjectIdentifiers::Read(text)};
    }
    const mcp::json& list = arguments.at("persistentIdentifiers");
    if (!list.is_array() || list.empty()) {
        ThrowUserError("'persistentIdentifiers' must be a non-empty array of ID strings.");
    }
    for (const mcp::json& element : list) {
        if (!element.is_string()) {
            ThrowMcpError(McpErrorCategory::kUserError, "'persistentIdentifiers' elements must be strings.",
                          "Object identifiers are 64-bit; a JSON number loses precision above 2^53.",
                          "Pass each ID as a string, e.g. \"9493690707741434526\".");
        }
    }
    std::vector<uint64_t> ids;
    ids.reserve(list.size());
    for (const mcp::json& element : list) {
        // get_ref needs a string, which the loop above has made sure of. Whether the id names an
        // object is left to CheckRequested.
        ids.push_back(ObjectIdentifiers::Read(element.get_ref<const std::string&>()));
    }
    return ids;
}

// Each requested object exists and is named once; a set keeps a long run linear.
void CheckRequested(const std::vector<uint64_t>& requested)
{
    std::unordered_set<uint64_t> seen;
    seen.reserve(requested.size());
    for (const uint64_t objectID : requested) {
        // Tested before the repeat check, so two unknown identifiers that both read as 0 are
        // reported as missing and not as a repeated object.
        if (!ObjectIdentifiers::Exists(objectID)) {
            ThrowUserError("Game object not found!");
        }
        // ReorderedLayers relies on distinct ids. A repeated one would share a single place in its
        // map, leaving a slot of the run unfilled and the count of found objects short.
        if (!seen.insert(objectID).second) {
            ThrowMcpError(McpErrorCategory::kUserError, "'persistentIdentifiers' lists the same object more than once.",
                          "Each object occupies exactly one layer, so a repeated ID has no single correct position.",
                          "List each object once, in the order you want it drawn.");
        }
    }
}

// The whole layer list in drawing order, copied out of the scene's buffer: the others by layer with the requested
// run at the position, then the empty folders, which the layer command would otherwise drop.
struct LayerList {
    // Entry i of ids and entry i of pathStarts describe the same object or folder; append adds to
    // both together.
    std::vector<uint64_t> ids;
    std::string pathText;             // every path, each ended by '\0': one block for a scene of any size
    std::vector<size_t> pathStarts;  // entry i's path begins at pathText[pathStarts[i]]
    int32_t position = 0;            // where the run starts
};

LayerList ReorderedLayers(const std::vector<uint64_t>& requested, const mcp::json& layer)
{
    // Maps each id to its place in the requested order. One pass over the records can then fill
    // the run whatever order the scene lists them in.
    std::unordered_map<uint64_t, size_t> wanted;
    wanted.reserve(requested.size());
    for (size_t index = 0; index < requested.size(); ++index) {
        wanted.emplace(requested[index], index);
    }
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectAndEmptyFolderList(&records, &count);
    // Record indexes: the others with their layers, to sort, the run's in requested order, the folders'.
    std::vector<std::pair<int32_t, int>> others;
    // Slots start at -1 and are filled in requested order. The count check below makes sure none
    // is still -1 when append uses them as record indexes.
    std::vector<int> run(requested.size(), -1), folders;
    others.reserve(size_t(count));
    size_t found = 0;
    for (int index = 0; index < count; ++index) {
        // Empty folders all carry the same id, so they are recognised by it and set aside before
        // the requested ids are looked up.
        if (records[index].id == kEmptyFolder) {
            folders.push_back(index);
        } else if (const auto match = wanted.find(records[index].id); match != wanted.end()) {
            run[match->second] = index;
            ++found;
        } else {
            // The layer comes first in the pair because it is the sort key; the index leads back
            // to the record.
            others.emplace_back(records[index].layer, index);
        }
    }
    // An object can pass Exists and still have no record in this list. Stopping here keeps a -1
    // slot from being used as an index.
    if (found != requested.size()) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "An object was found but is not part of the current scene's draw order.",
                      "Only objects in the current scene occupy layers; a detached object has no position to move.",
                      "Re-read the object list with get_game_object_list and use identifiers from it.");
    }
    // Ties keep record order, so the same call gives the same order.
    std::stable_sort(others.begin(), others.end(),
                     [](const std::pair<int32_t, int>& a, const std::pair<int32_t, int>& b) { return a.first < b.first; });
    LayerList list;
    // The position counts the other objects, not the ones being moved. With A B C D and B sent to
    // layer 2, the others are A C D, so B goes in after A and C and the result is A C B D. With
    // three others, 99 is clamped to 3, the end, and -1 to 0, the start.
    list.position = std::clamp(CheckedNumbers::ClampedInt(layer), 0, int32_t(others.size()));
    const size_t total = others.size() + run.size() + folders.size();
    list.ids.reserve(total);
    list.pathStarts.reserve(total);
    // The paths are copied: the layer command rewrites the scene's while it reads the array.
    const auto append = [&list, records](int index) {
        list.ids.push_back(records[index].id);
        // An offset and not a pointer, because pathText may move in memory while it grows. The
        // handler makes the pointers once the text is complete.
        list.pathStarts.push_back(list.pathText.size());
        // A null path is stored as an empty one, so each entry has a start and an end of its own.
        if (records[index].layerPath != nullptr) {
            list.pathText += records[index].layerPath;
        }
        list.pathText += '\0';
    };
    // The others before the position, then the run, then the remaining others and last the
    // folders. The order of these four loops is the order of the new layer list.
    for (size_t index = 0; index < size_t(list.position); ++index) {
        append(others[index].second);
    }
    for (const int index : run) {
        append(index);
    }
    for (size_t index = size_t(list.position); index < others.size(); ++index) {
        append(others[index].second);
    }
    for (const int index : folders) {
        append(index);
    }
    return list;
}

} // namespace

mcp::json create_go_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_game_object");
    const std::vector<const mcp::json*> items = CreateItems(arguments);
    // Compares addresses: the single form returns the arguments themselves. An array of one
    // element still counts as a batch, and its errors are labelled "objects[0]".
    const bool batch = items.front() != &arguments;
    mcp::json identifiers = mcp::json::array();
    for (const mcp::json* item : items) {
        // One identifier is added for each item made, so the array's size is the index of the
        // current item.
        const std::string label = batch ? "objects[" + std::to_string(identifiers.size()) + "]" : "The object";
        identifiers.push_back(ObjectIdentifiers::Write(CreateItem(*item, label)));
    }
    // Goes by the number of objects and not by the form, so an array of one gets the same reply as
    // the single form.
    if (identifiers.size() == 1) {
        return Finished("Created game object with persistent ID: " + identifiers.front().get<std::string>());
    }
    return Finished("Created " + std::to_string(identifiers.size()) +
                    " game objects with persistent IDs: " + identifiers.dump());
}

mcp::json set_game_object_parent_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_game_object_parent");
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    const auto parent = arguments.find("parentIdentifier");
    const std::string parentText = parent == arguments.end() ? std::string() : parent->get<std::string>();
    // Only the exact text "0" means the root; "00" names no object.
    const bool toRoot = parentText.empty() || parentText == "0";
    const uint64_t parentID = toRoot ? 0 : ObjectIdentifiers::Read(parentText);
    // The 0 has to be caught before SetObjectParent, where it stands for the scene root. An
    // unknown identifier would otherwise move the object to the root and be reported as a success.
    if (!toRoot && parentID == 0) {
        ThrowUserError("Invalid 'parentIdentifier' parameter: no such object");
    }
    if (!SetObjectParent(objectID, parentID, -1)) {
        ThrowUserError("Failed to set parent (an object cannot be parented to its own descendant)");
    }
    return Finished(toRoot ? "Object moved to scene root." : "Parent set.");
}

mcp::json set_game_object_enabled_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_game_object_enabled");
    const auto identifier = arguments.find("persistentIdentifier");
    // Repeats part of what Required does, so that a missing identifier is reported before a
    // missing 'enabled', and both before the object is looked up.
    if (identifier == arguments.end() || identifier->get<std::string>().empty()) {
        ThrowUserError("Missing 'persistentIdentifier' parameter");
    }
    if (!arguments.contains("enabled")) {
        ThrowUserError("Missing 'enabled' parameter");
    }
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    // Converted before the object is touched: a value that is no boolean throws here and changes
    // nothing.
    const bool enabled = arguments.at("enabled").get<bool>();
    SetObjectEnabled(objectID, enabled ? 1 : 0);
    return Finished(enabled ? "Object enabled." : "Object disabled.");
}

mcp::json duplicate_game_object_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("duplicate_game_object");
    const std::vector<const mcp::json*> items = DuplicateItems(arguments);
    const bool batch = items.front() != &arguments;
    // TopCopy finds the copies through the selection that DuplicateObject leaves. The user's
    // selection is put aside once for the whole batch and put back after the last item.
    const std::vector<uint64_t> selection = SaveSelection();
    mcp::json identifiers = mcp::json::array();
    for (const mcp::json* item : items) {
        const std::string label = batch ? "items[" + std::to_string(identifiers.size()) + "]" : "The request";
        identifiers.push_back(ObjectIdentifiers::Write(DuplicateItem(*item, label)));
    }
    RestoreSelection(selection);
    if (identifiers.size() == 1) {
        return Finished("Duplicated; new root persistent ID: " + identifiers.front().get<std::string>());
    }
    return Finished("Duplicated " + std::to_string(identifiers.size()) +
                    " objects; new root persistent IDs: " + identifiers.dump());
}

mcp::json create_snippet_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_snippet");
    const auto identifier = arguments.find("persistentIdentifier");
    const std::string text = identifier == arguments.end() ? std::string() : identifier->get<std::string>();
    const auto file = arguments.find("filename");
    const std::string filename = file == arguments.end() ? std::string() : file->get<std::string>();
    // Both texts have been read by now, so the missing-parameter errors come before the object is
    // looked up and before the path is tested.
    if (text.empty()) {
        ThrowUserError("Missing 'persistentIdentifier' parameter");
    }
    if (filename.empty()) {
        ThrowUserError("Missing 'filename' parameter");
    }
    const uint64_t objectID = ObjectIdentifiers::Read(text);
    if (!ObjectIdentifiers::Exists(objectID)) {
        ThrowUserError("Game object not found!");
    }
    if (LeavesProject(filename)) {
        ThrowMcpError(McpErrorCategory::kUserError, "'filename' must stay inside the project folder.",
                      "Snippets are project files; an absolute path or a '..' component could write elsewhere.",
                      "Pass a path relative to the project folder, e.g. \"Snippets/\" or \"Snippets/Hero.snip\".");
    }
    // The arguments have passed their checks by this point, so a failure is reported as an
    // internal error and not as the caller's.
    if (!SaveObjectToSnippet(objectID, filename.c_str())) {
        throw mcp::mcp_exception(mcp::error_code::internal_error, "Failed to save snippet");
    }
    // The project browser shows the file after the next frame's rescan.
    ServerThread::Editor()->RefreshDirectory();
    // Leaves the undo checkpoint as it is, unlike the handlers that end in Finished.
    return TextResult("Snippet saved.");
}

mcp::json get_game_object_list_handler(const mcp::json& arguments, const std::string&)
{
    // The other handlers here call RequireEditMode. A listing changes nothing and calls
    // ServerThread::Require instead.
    ServerThread::Require("get_game_object_list");
    // An absent flag counts as false, while one that is no boolean throws the JSON library's
    // error.
    const auto flag = [&arguments](const char* key) {
        const auto found = arguments.find(key);
        return found != arguments.end() && found->get<bool>();
    };
    const bool details = flag("includeDetails");
    const bool transform = flag("includeTransform");
    const Matches matches = MatchingObjects(arguments);
    // Only the page's items are built: a page costs its size, not the scene's. Each record is copied out before
    // its object is described; describing and naming variables rebuild no list.
    return JsonTextResult(PageOf(matches.indexes.size(), arguments, kListPageSize, [&](size_t index) {
        // The index counts matches, not records: with matching records 3 and 8, index 1 is record
        // 8.
        return ListedItem(Listed(matches.records[matches.indexes[index]]), details, transform);
    }));
}

mcp::json delete_game_object_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_game_object");
    const auto list = arguments.find("persistentIdentifiers");
    if (list == arguments.end() || list->is_null()) {
        ThrowUserError("Missing 'persistentIdentifiers' parameter");
    }
    // An empty array passes the check above and is answered with 0 deleted objects.
    int deleted = 0;
    for (size_t index = 0; index < list->size(); ++index) {
        // A parent deleted earlier took its children: their identifiers name
        // nothing now.
        if (DeleteGameObject(ObjectIdentifiers::Read(list->at(index).get<std::string>()))) {
            // Counts successful calls, not objects removed. Naming a parent and then its child
            // reports 1, although both are gone.
            ++deleted;
        }
    }
    return Finished("Deleted " + std::to_string(deleted) + " game objects.");
}

mcp::json set_game_object_transform_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_game_object_transform");
    const std::vector<const mcp::json*> entries = TransformEntries(arguments);
    const bool batch = entries.front() != &arguments;
    std::vector<TransformEntry> checked;
    checked.reserve(entries.size());
    for (const mcp::json* entry : entries) {
        checked.push_back(
            CheckedTransform(*entry, batch ? "objects[" + std::to_string(checked.size()) + "]" : "The transform"));
    }
    // Runs once the last entry has passed its checks. Entries are applied in the order given, so
    // when two of them set the same value of one object, the later one stands.
    for (const TransformEntry& entry : checked) {
        ApplyTransform(entry);
    }
    return Finished("Updated " + std::to_string(checked.size()) + " transform(s).");
}

mcp::json set_game_object_draw_order_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_game_object_draw_order");
    // A null value counts as absent, so a call may send one key filled and the other as null.
    const auto given = [&arguments](const char* key) {
        const auto found = arguments.find(key);
        return found != arguments.end() && !found->is_null();
    };
    const bool single = given("persistentIdentifier");
    // The two flags are equal when both keys are given and when neither is, so one comparison
    // refuses both cases.
    if (single == given("persistentIdentifiers")) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "Pass exactly one of 'persistentIdentifier' or 'persistentIdentifiers'.",
                      "One moves a single object to a layer; the other assigns a whole ordered run of objects in one "
                      "pass. Supplying both, or neither, leaves the intended order undefined.",
                      "Use 'persistentIdentifiers' (an ordered array, front-most last) when ordering several objects; "
                      "'persistentIdentifier' for a single move.");
    }
    const auto layer = arguments.find("layer");
    if (layer == arguments.end()) {
        ThrowUserError("Missing 'layer' parameter");
    }
    const std::vector<uint64_t> requested = RequestedOrder(arguments, single);
    // Has to come before ReorderedLayers, which expects existing objects that are each named once.
    CheckRequested(requested);
    const LayerList list = ReorderedLayers(requested, *layer);
    // Pointers into list.pathText, taken now that the text no longer grows. The list has to stay
    // unchanged until the layer command has returned.
    std::vector<const char*> paths;
    paths.reserve(list.pathStarts.size());
    for (const size_t start : list.pathStarts) {
        paths.push_back(list.pathText.data() + start);
    }
    // Takes the complete list and not just the moved objects. An object's place in the array is
    // what the replies below report as its layer.
    SetObjectLayersAndPaths(list.ids.data(), paths.data(), int(list.ids.size()), 0);
    // The replies use the clamped position and not the layer asked for. Three objects placed at 4
    // are reported as layers 4..6, from 4 + 3 - 1.
    if (requested.size() == 1) {
        return Finished("Draw order updated; object is now at layer " + std::to_string(list.position) + ".");
    }
    return Finished("Draw order updated; " + std::to_string(requested.size()) + " objects now occupy layers " +
                    std::to_string(list.position) + ".." +
                    std::to_string(list.position + int32_t(requested.size()) - 1) + ".");
}

} // namespace KS
