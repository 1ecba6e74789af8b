#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

class FolderDescription;
struct DirectoryItem;

// The payload types the editor's panes and fields exchange, and the value
// records of those that once pointed into their writer's data: a file
// record freed by a directory refresh, the objects pane's list, a file-level
// string. Each reader decodes the payload and finds what it names again at
// the drop; what no longer exists is skipped.
namespace DragPayloads {

constexpr const char* kFile = "DND_Payload";
constexpr const char* kFiles = "FILES";
constexpr const char* kObjectParent = "DND_OBJ_PARENT";
constexpr const char* kFolderLayer = "DND_FOLDER_LAYER";
constexpr const char* kListReference = "DND_LIST_REFERENCE";
constexpr const char* kRowReference = "DND_ROW_REFERENCE";
constexpr const char* kVariableRow = "VARIABLE_DB_ROW";
constexpr const char* kTextDatabaseRow = "DND_TDB_ROW";
constexpr const char* kText = "TextDND_Payload";
constexpr const char* kActionRow = "DND_ACTION_ROW";
constexpr const char* kActionLibrary = "ACTION_LIBRARY";
constexpr const char* kAnimationSprite = "DND_OBJ_ANIMSPRITE";
constexpr const char* kGradientStop = "DND_GRADIENT_STOP";

// A project file or folder by its project-relative path.
struct FileRef {
    std::string relativePath; // a folder's ends in '/'
    bool folder = false;

    static FileRef Of(const DirectoryItem& item);
    std::string Encode() const;
    static bool Decode(const ImGuiPayload* payload, FileRef& out);
    // The record of the listing as it is now; null when the file is gone.
    DirectoryItem* Resolve(FolderDescription& listing) const;
};

// One dragged object of the objects pane.
struct ObjectDNDRecord {
    std::string name;
    uint64_t id = 0;
    int32_t layer = 0;
};

// The objects a "DND_OBJ_PARENT" drag carries, as many as are selected.
struct ObjectList {
    std::vector<ObjectDNDRecord> objects;

    std::string Encode() const;
    static bool Decode(const ImGuiPayload* payload, ObjectList& out);
    // The records whose ids still name live objects, in order.
    std::vector<ObjectDNDRecord> Live() const;
};

// "TextDND_Payload": the text itself.
std::string EncodeText(const std::string& text);
bool DecodeText(const ImGuiPayload* payload, std::string& out);

// "DND_ACTION_ROW": a row of an action sequence by ids and index.
struct ActionRow {
    uint64_t owner = 0; // 0 for the palette
    uint64_t sequence = 0;
    int32_t index = -1;

    std::string Encode() const;
    static bool Decode(const ImGuiPayload* payload, ActionRow& out);
    // The index names a row of a sequence of that many rows, as it is at the drop.
    bool IndexIn(int32_t rowCount) const { return index >= 0 && index < rowCount; }
};

// Publishes the bytes under the type for the drag source being built.
void Publish(const char* type, const std::string& bytes);

} // namespace DragPayloads

} // namespace KS
