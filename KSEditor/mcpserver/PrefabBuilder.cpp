#include "mcpserver/PrefabBuilder.h"

#include <filesystem>
#include <unordered_set>

#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/FlipbookCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "core/StructDescription.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Base.h"
#include "platform/FolderDescription.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

// 'FRAN', the sprite-animation component.
constexpr uint32_t kFrameAnimationType = 0x4652414E;

// A row of the Add menu: the builder, and for an asset kind the file types it is built from.
struct PrefabKind {
    const char* name;
    void (*build)(const char* path);
    FileType::FileType fileTypes[2];  // OTHER ends the list; none for the kinds built from scratch
};

const PrefabKind kKinds[] = {
    {"image", [](const char* path) { AddImageToScene(path, 0, 0); }, {FileType::IMAGE, FileType::ASEPRITE}},
    {"flipbook", [](const char* path) { AddFlipbookToScene(path, 0, 0); }, {FileType::FLIPBOOK, FileType::OTHER}},
    {"sound", [](const char* path) { AddSoundToScene(path, 0, 0); }, {FileType::SOUND, FileType::AUDIO_SET}},
    {"snippet", [](const char* path) { AddSnippetToScene(path, 0, 0); }, {FileType::SNIPPET, FileType::OTHER}},
    {"font", [](const char* path) { AddFontToScene(path, 0, 0); }, {FileType::FONT, FileType::OTHER}},
    {"button", [](const char*) { AddButtonToScene(0, 0); }, {FileType::OTHER, FileType::OTHER}},
    {"region", [](const char*) { CreateRegion(); }, {FileType::OTHER, FileType::OTHER}},
    {"clip_view", [](const char*) { CreateClipView(); }, {FileType::OTHER, FileType::OTHER}},
};

const PrefabKind* FindKind(const std::string& kind)
{
    for (const PrefabKind& row : kKinds) {
        if (kind == row.name) {
            return &row;
        }
    }
    return nullptr;
}

std::string PathOf(const mcp::json& item)
{
    const auto path = item.find("path");
    return path != item.end() && path->is_string() ? path->get<std::string>() : std::string();
}

[[noreturn]] void ThrowNothingAdded(const std::string& label, const std::string& kind, const std::string& path,
                                    size_t earlier)
{
    const std::string what = path.empty() ? kind : kind + " '" + path + "'";
    ThrowMcpError(McpErrorCategory::kUserError, label + " (" + what + ") added no object to the scene.",
                  "The builder ran but created nothing, which for an asset type means the file could not be loaded "
                  "from the project.",
                  "Check the path with get_project_files. " +
                      (earlier == 0 ? std::string("Nothing was created by this call.")
                                    : std::to_string(earlier) +
                                          " earlier item(s) in this call WERE created and are not rolled back."));
}

// The builders make an object around an asset that failed to load, so a
// path that names no file of the kind inside the project is refused before
// one is built; a file that is there but does not decode is the loader's.
bool IsProjectFileOfKind(const std::string& path, const PrefabKind& kind)
{
    const std::string& project = ServerThread::Editor()->GetProjectListing().fullPath;
    if (project.empty()) {
        return false;
    }
    const std::string folder = FileSystem_Base::ResolvedPath(project);
    const std::string resolved = FileSystem_Base::ResolvedPath(path[0] == '/' ? path : project + path);
    std::error_code error;
    if (folder.empty() || resolved.empty() || !FileSystem_Base::IsInsideFolder(resolved, folder) ||
        !std::filesystem::is_regular_file(resolved, error)) {
        return false;
    }
    const FileType::FileType type = FileDescription::TypeOfExtension(FileSystem_Base::GetFileExtension(path));
    return type != FileType::OTHER && (type == kind.fileTypes[0] || type == kind.fileTypes[1]);
}

// The positions of the listed records not in before. The builders only add,
// so the list still holds before's objects in before's order: one walk finds
// the rest, and a list that does not is compared through a set.
std::vector<int> AddedRecords(const GameObjectRecord* records, int count, const std::vector<uint64_t>& before)
{
    std::vector<int> added;
    size_t kept = 0;
    for (int index = 0; index < count; ++index) {
        if (kept < before.size() && records[index].id == before[kept]) {
            ++kept;
        } else {
            added.push_back(index);
        }
    }
    if (kept == before.size()) {
        return added;
    }
    added.clear();
    const std::unordered_set<uint64_t> old(before.begin(), before.end());
    for (int index = 0; index < count; ++index) {
        if (old.count(records[index].id) == 0) {
            added.push_back(index);
        }
    }
    return added;
}

// The topmost of the objects the builder added: the first listed whose parent
// is not new as well. Their count goes to added; 0 when the builder added none.
uint64_t TopNewObject(const std::vector<uint64_t>& before, size_t& added)
{
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    const std::vector<int> fresh = AddedRecords(records, count, before);
    added = fresh.size();
    std::unordered_set<uint64_t> freshIDs;
    for (const int index : fresh) {
        freshIDs.insert(records[index].id);
    }
    for (const int index : fresh) {
        if (freshIDs.count(records[index].parentId) == 0) {
            return records[index].id;
        }
    }
    return 0;
}

void Rename(uint64_t objectID, const mcp::json& item)
{
    const auto name = item.find("name");
    if (name == item.end() || !name->is_string()) {
        return;
    }
    const std::string text = name->get<std::string>();
    ObjectInfo info = {};
    DescribeObject(&info, objectID);
    info.name = text.c_str();
    UpdateObjectInfo(objectID, info);
}

void Reparent(uint64_t objectID, const mcp::json& item, const std::string& label)
{
    const auto parent = item.find("parentIdentifier");
    if (parent == item.end() || !parent->is_string() || parent->get<std::string>().empty()) {
        return;
    }
    const uint64_t parentID = ObjectIdentifiers::Read(parent->get<std::string>());
    if (parentID == 0 || !SetObjectParent(objectID, parentID, -1)) {
        ThrowUserError(label + " has an invalid 'parentIdentifier': no such object");
    }
}

// In the parent's space; the values were checked to fit a float.
void Move(uint64_t objectID, const mcp::json& item)
{
    const auto x = item.find("x");
    const auto y = item.find("y");
    const bool hasX = x != item.end() && x->is_number();
    const bool hasY = y != item.end() && y->is_number();
    if (!hasX && !hasY) {
        return;
    }
    ObjectInfo info = {};
    DescribeObject(&info, objectID);
    if (hasX) {
        info.x = x->get<float>();
    }
    if (hasY) {
        info.y = y->get<float>();
    }
    UpdateObjectInfo(objectID, info);
}

bool HasFrameAnimation(uint64_t objectID, int32_t componentCount)
{
    for (int32_t index = 0; index < componentCount; ++index) {
        const StructDescription* description = GetComponentDescription(objectID, index);
        if (description != nullptr && description->typeIdentifier == kFrameAnimationType) {
            return true;
        }
    }
    return false;
}

} // namespace

bool SceneBuilderNeedsPath(const std::string& kind)
{
    const PrefabKind* row = FindKind(kind);
    return row != nullptr && row->fileTypes[0] != FileType::OTHER;
}

bool PrefabBuilder::IsKnownKind(const std::string& kind)
{
    return FindKind(kind) != nullptr;
}

void PrefabBuilder::Build(const mcp::json& item, size_t index, mcp::json& records,
                          std::vector<AnimatedItem>& animated)
{
    const std::string label = "items[" + std::to_string(index) + "]";
    const std::string kindName = item.at("type").get<std::string>();
    const PrefabKind& kind = *FindKind(kindName);
    const std::string path = PathOf(item);
    if (!path.empty() && !IsProjectFileOfKind(path, kind)) {
        ThrowNothingAdded(label, kindName, path, records.size());
    }
    const std::vector<uint64_t> before = ObjectIdentifiers::CurrentSceneObjectIDs();
    kind.build(path.c_str());
    size_t added = 0;
    const uint64_t top = TopNewObject(before, added);
    if (top == 0) {
        ThrowNothingAdded(label, kindName, path, records.size());
    }
    Rename(top, item);
    Reparent(top, item, label);
    Move(top, item);

    ObjectInfo info = {};
    DescribeObject(&info, top);
    mcp::json record = mcp::json::object();
    record["type"] = kindName;
    record["name"] = info.name != nullptr ? info.name : "";
    record["persistentIdentifier"] = ObjectIdentifiers::Write(top);
    record["objectCount"] = added;
    // Only the top object's own components: a snippet's animated child is not waited for.
    if (HasFrameAnimation(top, info.componentCount)) {
        animated.push_back({records.size(), top});
    }
    records.push_back(std::move(record));
}

} // namespace KS
