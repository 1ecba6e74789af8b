#include "mcpserver/ObjectTools.h"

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
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/SelectionBorrow.h"
#include "mcpserver/ServerThread.h"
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

// The object an item names as its source; throws when it names none.
uint64_t DuplicateSource(const mcp::json& item, const std::string& label)
{
    if (!item.is_object()) {
        ThrowUserError(label + " must be an object.");
    }
    const auto identifier = item.find("persistentIdentifier");
    const std::string text = identifier == item.end() ? std::string() : identifier->get<std::string>();
    if (text.empty()) {
        ThrowUserError(label + " is missing 'persistentIdentifier'.");
    }
    const uint64_t objectID = ObjectIdentifiers::Read(text);
    if (!ObjectIdentifiers::Exists(objectID)) {
        ThrowUserError("Game object not found: " + text);
    }
    return objectID;
}

// The items of a create call: the elements of "objects", or the arguments
// themselves.
std::vector<const mcp::json*> CreateItems(const mcp::json& arguments)
{
    const auto objects = arguments.find("objects");
    if (objects == arguments.end() || objects->is_null()) {
        return {&arguments};
    }
    if (arguments.contains("name")) {
        ThrowMcpError(McpErrorCategory::kUserError, "Pass either 'objects' or a single 'name', not both.",
                      "'objects' already carries the name of every object it creates.",
                      "Drop the top-level 'name' when using 'objects'.");
    }
    if (!objects->is_array() || objects->empty()) {
        ThrowUserError("'objects' must be a non-empty array.");
    }
    std::vector<const mcp::json*> items;
    items.reserve(objects->size());
    for (const mcp::json& element : *objects) {
        if (!element.is_object()) {
            ThrowUserError("objects[" + std::to_string(items.size()) + "] must be an object.");
        }
        items.push_back(&element);
    }
    return items;
}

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
    if (parentID == 0 || !SetObjectParent(objectID, parentID, -1)) {
        ThrowUserError(label + " has an invalid 'parentIdentifier': no such object");
    }
}

uint64_t CreateItem(const mcp::json& item, const std::string& label)
{
    const auto name = item.find("name");
    const std::string text = name == item.end() ? std::string("Untitled Game Object") : name->get<std::string>();
    const uint64_t objectID = CreateEmptyGameObject();
    if (objectID == 0) {
        throw mcp::mcp_exception(mcp::error_code::internal_error, "Failed to create game object");
    }
    Rename(objectID, text);
    ApplyParent(objectID, item, label);
    const auto enabled = item.find("enabled");
    if (enabled != item.end()) {
        SetObjectEnabled(objectID, enabled->get<bool>() ? 1 : 0);
    }
    return objectID;
}

// The items of a duplicate call, each checked to name an object before anything is copied.
std::vector<const mcp::json*> DuplicateItems(const mcp::json& arguments)
{
    const auto items = arguments.find("items");
    if (items == arguments.end() || items->is_null()) {
        DuplicateSource(arguments, "The request");
        return {&arguments};
    }
    if (arguments.contains("persistentIdentifier")) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "Pass either 'items' or a single 'persistentIdentifier', not both.",
                      "'items' already names the source of every copy it makes.",
                      "Drop the top-level 'persistentIdentifier' when using 'items'.");
    }
    if (!items->is_array() || items->empty()) {
        ThrowUserError("'items' must be a non-empty array.");
    }
    std::vector<const mcp::json*> checked;
    checked.reserve(items->size());
    for (const mcp::json& item : *items) {
        DuplicateSource(item, "items[" + std::to_string(checked.size()) + "]");
        checked.push_back(&item);
    }
    return checked;
}

// The copy of the source among the objects a duplicate selected: the first, in list order, whose parent is no copy.
uint64_t TopCopy(const std::unordered_set<uint64_t>& before, const std::string& label)
{
    std::unordered_set<uint64_t> copies;
    const int selected = GetSelectedCount();
    for (int index = 0; index < selected; ++index) {
        const uint64_t objectID = GetSelectedID(index);
        if (before.count(objectID) == 0) {
            copies.insert(objectID);
        }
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
    const uint64_t source = DuplicateSource(item, label);
    const std::vector<uint64_t> listed = ObjectIdentifiers::CurrentSceneObjectIDs();
    const std::unordered_set<uint64_t> before(listed.begin(), listed.end());
    DuplicateObject(source);
    const uint64_t copy = TopCopy(before, label);
    const auto name = item.find("name");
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
    if (!project.empty() && path.compare(0, project.size(), project) == 0) {
        path.erase(0, project.size());
    }
    if ((!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':')) {
        return true;
    }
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
    uint64_t parentId;
    uint64_t persistentId;
};

std::vector<ListedObject> MatchingObjects(const mcp::json& arguments)
{
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    std::vector<ListedObject> matches;
    for (int index = 0; index < count; ++index) {
        const GameObjectRecord& record = records[index];
        const char* name = record.name != nullptr ? record.name : "";
        if (MatchesNameFilter(arguments, name)) {
            matches.push_back({name, record.layerPath != nullptr ? record.layerPath : "", record.id, record.layer,
                               record.enabled != 0, record.parentId, record.persistentId});
        }
    }
    return matches;
}

mcp::json Transform(double x, double y, double rotation, double scaleX, double scaleY)
{
    mcp::json transform = mcp::json::object();
    transform["position"] = {{"x", x}, {"y", y}};
    transform["rotation"] = rotation;
    transform["scale"] = {{"x", scaleX}, {"y", scaleY}};
    return transform;
}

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
    if (transform) {
        ::ObjectInfo info = {};
        DescribeObject(&info, object.id);
        item["localTransform"] = Transform(info.x, info.y, info.rotation, info.scaleX, info.scaleY);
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

} // namespace

mcp::json create_go_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_game_object");
    const std::vector<const mcp::json*> items = CreateItems(arguments);
    const bool batch = items.front() != &arguments;
    mcp::json identifiers = mcp::json::array();
    for (const mcp::json* item : items) {
        const std::string label = batch ? "objects[" + std::to_string(identifiers.size()) + "]" : "The object";
        identifiers.push_back(ObjectIdentifiers::Write(CreateItem(*item, label)));
    }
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
    if (identifier == arguments.end() || identifier->get<std::string>().empty()) {
        ThrowUserError("Missing 'persistentIdentifier' parameter");
    }
    if (!arguments.contains("enabled")) {
        ThrowUserError("Missing 'enabled' parameter");
    }
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    const bool enabled = arguments.at("enabled").get<bool>();
    SetObjectEnabled(objectID, enabled ? 1 : 0);
    return Finished(enabled ? "Object enabled." : "Object disabled.");
}

mcp::json duplicate_game_object_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("duplicate_game_object");
    const std::vector<const mcp::json*> items = DuplicateItems(arguments);
    const bool batch = items.front() != &arguments;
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
    if (!SaveObjectToSnippet(objectID, filename.c_str())) {
        throw mcp::mcp_exception(mcp::error_code::internal_error, "Failed to save snippet");
    }
    // The project browser shows the file after the next frame's rescan.
    ServerThread::Editor()->RefreshDirectory();
    return TextResult("Snippet saved.");
}

mcp::json get_game_object_list_handler(const mcp::json& arguments, const std::string&)
{
    ServerThread::Require("get_game_object_list");
    const auto flag = [&arguments](const char* key) {
        const auto found = arguments.find(key);
        return found != arguments.end() && found->get<bool>();
    };
    const bool details = flag("includeDetails");
    const bool transform = flag("includeTransform");
    const std::vector<ListedObject> matches = MatchingObjects(arguments);
    // Only the page's items are built: a page costs its size, not the scene's.
    return JsonTextResult(PageOf(matches.size(), arguments, kListPageSize, [&](size_t index) {
        return ListedItem(matches[index], details, transform);
    }));
}

mcp::json delete_game_object_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_game_object");
    const auto list = arguments.find("persistentIdentifiers");
    if (list == arguments.end() || list->is_null()) {
        ThrowUserError("Missing 'persistentIdentifiers' parameter");
    }
    int deleted = 0;
    for (size_t index = 0; index < list->size(); ++index) {
        // A parent deleted earlier took its children: their identifiers name
        // nothing now.
        if (DeleteGameObject(ObjectIdentifiers::Read(list->at(index).get<std::string>()))) {
            ++deleted;
        }
    }
    return Finished("Deleted " + std::to_string(deleted) + " game objects.");
}

} // namespace KS
