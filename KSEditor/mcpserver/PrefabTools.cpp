#include "mcpserver/PrefabTools.h"

#include <vector>

#include "api/FrameAnimationCommands.h"
#include "api/UndoCommands.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/PrefabBuilder.h"
#include "mcpserver/SelectionBorrow.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"

namespace KS {

namespace {

// A poll every frame until the counter, stepped by 16, reaches 3000: 188 polls, however long the frames take.
constexpr int32_t kPollStep = 16;
constexpr int32_t kPollLimit = 3000;

void CheckCoordinate(const mcp::json& item, const char* key, const std::string& label)
{
    const auto value = item.find(key);
    // Larger would store infinity in the scene.
    if (value != item.end() && value->is_number() && !CheckedNumbers::FitsFloat(value->get<double>())) {
        ThrowUserError(label + " has '" + key + "' outside the 32-bit float range.");
    }
}

// Every item checked before the first is built; the first fault ends the pass.
const mcp::json& CheckedItems(const mcp::json& arguments)
{
    const auto items = arguments.find("items");
    if (items == arguments.end() || !items->is_array() || items->empty()) {
        ThrowUserError("'items' must be a non-empty array.");
    }
    for (size_t index = 0; index < items->size(); ++index) {
        const mcp::json& item = (*items)[index];
        const std::string label = "items[" + std::to_string(index) + "]";
        const auto type = item.is_object() ? item.find("type") : item.end();
        if (!item.is_object() || type == item.end() || !type->is_string()) {
            ThrowUserError(label + " requires a string 'type'.");
        }
        const std::string kind = type->get<std::string>();
        if (!PrefabBuilder::IsKnownKind(kind)) {
            ThrowMcpError(McpErrorCategory::kUserError, label + " has unknown type '" + kind + "'.",
                          "Each type maps to one of the editor's Add-menu builders.",
                          "Use one of: image, flipbook, sound, snippet, font, button, region, clip_view.");
        }
        const auto path = item.find("path");
        const bool hasPath = path != item.end() && path->is_string() && !path->get<std::string>().empty();
        const bool needsPath = SceneBuilderNeedsPath(kind);
        if (needsPath && !hasPath) {
            ThrowMcpError(McpErrorCategory::kUserError, label + " (" + kind + ") requires 'path'.",
                          "This type is built from a project asset.",
                          "Pass the project-relative path of the asset; get_project_files lists them.");
        }
        if (hasPath && !needsPath) {
            ThrowMcpError(McpErrorCategory::kUserError, label + " (" + kind + ") does not take 'path'.",
                          "This type is built from scratch rather than from an asset, so a path would be ignored.",
                          "Remove 'path' from this item.");
        }
        CheckCoordinate(item, "x", label);
        CheckCoordinate(item, "y", label);
    }
    return *items;
}

// The main thread's step: the items built in order, the user's selection given back also on a failure.
mcp::json BuildItems(const mcp::json& arguments, std::vector<AnimatedItem>& animated)
{
    RequireEditMode("add_to_scene");
    const mcp::json& items = CheckedItems(arguments);
    const std::vector<uint64_t> selection = SaveSelection();
    mcp::json records = mcp::json::array();
    try {
        for (size_t index = 0; index < items.size(); ++index) {
            PrefabBuilder::Build(items[index], index, records, animated);
        }
    } catch (...) {
        RestoreSelection(selection);
        CloseUndoCheckpoint();
        throw;
    }
    RestoreSelection(selection);
    // A later rename of a placed object starts a step of its own.
    CloseUndoCheckpoint();
    return records;
}

// The object's imported sequence count; null once it, or its sprite animation, is gone.
mcp::json PollSequences(uint64_t objectID)
{
    if (!ObjectHasFrameAnimation(objectID)) {
        return nullptr;
    }
    FrameAnimationInfo info = {};
    return GetFrameAnimationInfo(&info, objectID)->sequenceCount;
}

void AwaitSequences(const AnimatedItem& item, mcp::json& records)
{
    int64_t sequences = 0;
    for (int32_t wait = 0; wait < kPollLimit; wait += kPollStep) {
        // Each poll its own main-thread step, so a frame runs between two.
        const mcp::json polled = ExecuteOnMainThread([&item] { return PollSequences(item.objectID); });
        sequences = polled.is_null() ? 0 : polled.get<int64_t>();
        if (polled.is_null() || sequences != 0) {
            break;
        }
    }
    mcp::json& record = records[item.record];
    record["animationSequences"] = sequences;
    if (sequences == 0) {
        record["animationImportTimedOut"] = true;
    }
}

} // namespace

mcp::json add_to_scene_handler(const mcp::json& arguments, const std::string&)
{
    // Filled on the main thread; read here only after the step returned, which the dispatch's wait orders.
    std::vector<AnimatedItem> animated;
    mcp::json records = ExecuteOnMainThread([&arguments, &animated] { return BuildItems(arguments, animated); });
    for (const AnimatedItem& item : animated) {
        AwaitSequences(item, records);
    }
    return JsonTextResult(records);
}

} // namespace KS
