/*
 * Answers the project's settings and changes the scalar ones. A change starts from the stored
 * record and viewport size, lays the given arguments over them, and writes the merged result back,
 * so keys left out keep their values. All argument checks come before the first write, which means
 * a refused call leaves the project as it was. After writing, the undo step is closed, the project
 * is saved, and the answer is the settings object read afresh.
 */
#include "mcpserver/ProjectSettingsTools.h"

#include "api/HostInterface.h"
#include "api/ProjectSettingsCommands.h"
#include "api/UndoCommands.h"
#include "mcpserver/ProjectArguments.h"
#include "mcpserver/ProjectItemObjects.h"
#include "mcpserver/SceneFileTools.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "panes/ProjectSettingsPane.h"

namespace KS {

namespace {

constexpr const char* kTextKeys[] = {"title", "company", "copyright", "firstScene", "originLocation",
                                     "resizeBehavior"};
constexpr const char* kIntegerKeys[] = {"stageWidth", "stageHeight", "gridUnits", "rulerUnits"};

// The key's string when given, else the stored text.
std::string TextOr(const mcp::json& arguments, const char* key, const char* stored)
{
    // Presence decides, not content: a key given as "" replaces the stored text with "", while an
    // absent key keeps it.
    if (!HasArgument(arguments, key)) {
        return stored != nullptr ? stored : "";
    }
    return StoredTextArgument(arguments, key);
}

int32_t IntegerOr(const mcp::json& arguments, const char* key, int32_t stored)
{
    return HasArgument(arguments, key) ? Int32Argument(arguments, key) : stored;
}

} // namespace

mcp::json get_project_settings_handler(const mcp::json&, const std::string&)
{
    return JsonTextResult(ProjectItemObjects::Settings());
}

mcp::json set_project_settings_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_project_settings");
    // The types of all keys are checked before any value is used, so the later reads, such as
    // get<bool>() for antiAliasing, meet the type they expect.
    for (const char* key : kTextKeys) {
        RequireParamType(arguments, key, "a string");
    }
    for (const char* key : kIntegerKeys) {
        RequireParamType(arguments, key, "an integer");
    }
    RequireParamType(arguments, "antiAliasing", "a boolean");

    ProjectInfo info = {};
    GetProjectInfo(&info);
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    // The record's texts are the project's own, which SetProjectInfo replaces.
    const std::string title = TextOr(arguments, "title", info.title);
    const std::string company = TextOr(arguments, "company", info.company);
    const std::string copyright = TextOr(arguments, "copyright", info.copyright);
    const std::string firstScene = TextOr(arguments, "firstScene", info.firstScene);
    // Only a scene given in this call is checked. A stored first scene whose file has since gone
    // does not block a change to, say, the title.
    if (HasArgument(arguments, "firstScene")) {
        RequireProjectScene(firstScene);
    }
    if (HasArgument(arguments, "originLocation")) {
        info.originLocation = ProjectSettingChoice(arguments, "originLocation",
                                                   ProjectSettingsPane::ORIGIN_LOCATION_NAMES,
                                                   ProjectSettingsPane::kOriginLocationCount);
    }
    if (HasArgument(arguments, "resizeBehavior")) {
        info.resizeBehavior = ProjectSettingChoice(arguments, "resizeBehavior",
                                                   ProjectSettingsPane::RESIZE_BEHAVIOR_NAMES,
                                                   ProjectSettingsPane::kResizeBehaviorCount);
    }
    width = IntegerOr(arguments, "stageWidth", width);
    height = IntegerOr(arguments, "stageHeight", height);
    // Either dimension may come alone and is paired with the stored other: with 1920 x 1080
    // stored, stageWidth 1280 gives 1280 x 1080. The pair is tested only when one was given, so a
    // stored size cannot make an unrelated change fail.
    const bool resized = HasArgument(arguments, "stageWidth") || HasArgument(arguments, "stageHeight");
    if (resized && (width <= 0 || height <= 0)) {
        ThrowMcpError(McpErrorCategory::kUserError, "The stage size must be positive.",
                      "stageWidth and stageHeight are the game's resolution in pixels.",
                      "Pass positive integers, e.g. stageWidth 1920 and stageHeight 1080.");
    }
    info.gridUnits = IntegerOr(arguments, "gridUnits", info.gridUnits);
    info.rulerUnits = IntegerOr(arguments, "rulerUnits", info.rulerUnits);
    if (HasArgument(arguments, "antiAliasing")) {
        info.antiAliasing = arguments.at("antiAliasing").get<bool>();
    }

    // The record holds bare pointers into the local strings above, which therefore have to outlive
    // the SetProjectInfo call.
    info.title = title.c_str();
    info.company = company.c_str();
    info.copyright = copyright.c_str();
    info.firstScene = firstScene.c_str();
    SetProjectInfo(&info);
    // The next call's title is a step of its own, not merged into this one as typing is.
    CloseUndoCheckpoint();
    // The stage size is not part of the record and has its own call. With neither dimension given,
    // this passes back the size read above.
    SetViewportSize(width, height);
    SaveChangedProject();
    // Reading the settings again answers what the project now holds, not an echo of the arguments.
    // The handler ignores both parameters, so an empty session identifier will do.
    return get_project_settings_handler(arguments, std::string());
}

} // namespace KS
