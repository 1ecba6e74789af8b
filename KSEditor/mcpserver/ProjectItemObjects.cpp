/*
 * Builds the JSON that describes the project's settings and items by reading each value through
 * the editor's command functions. Settings is the widest entry: it fills the scalar fields from
 * the project record and the viewport size, then has Each run VirtualButton, VirtualAxis,
 * Achievement and ExportTarget over identifiers looked up by index. Those builders also work alone
 * on a single identifier. The helpers turn null texts into "" and stored numbers or bit masks into
 * names, so callers see words instead of codes. Nothing here changes the project or keeps state
 * between calls.
 */
#include "mcpserver/ProjectItemObjects.h"

#include "api/AchievementCommands.h"
#include "api/ClockCommands.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/VirtualInputCommands.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "panes/AchievementsPane.h"
#include "panes/ProjectSettingsPane.h"

namespace KS {

namespace {

std::string TextOf(const char* text)
{
    // Constructing a std::string from a null pointer is undefined, so null has to be caught before
    // the conversion.
    return text != nullptr ? text : "";
}

// A stored choice by its table's name; "" for a value a damaged file left outside the table.
std::string ChoiceName(int value, const char* const* names, int count)
{
    // The range test comes first because the value indexes the array directly: with a count of 3,
    // values 0 to 2 give a name, while -1 and 3 give "". A null entry inside the table also gives
    // "".
    return value >= 0 && value < count ? TextOf(names[value]) : "";
}

// Turns an index-based list into an array: identifierAt maps each index to an identifier, and item
// builds the object for it. Order follows the index, and a count of zero gives an empty array, not
// null.
template <typename Item>
mcp::json Each(int count, uint64_t (*identifierAt)(int), Item item)
{
    mcp::json items = mcp::json::array();
    for (int index = 0; index < count; ++index) {
        items.push_back(item(identifierAt(index)));
    }
    return items;
}

} // namespace

mcp::json ProjectItemObjects::MaskNames(uint64_t mask, NameTable table)
{
    // The table function returns the names and writes their number into count, so count is valid
    // only after this call.
    int count = 0;
    const char* const* names = table(&count);
    mcp::json set = mcp::json::array();
    // The limit of 64 keeps the shift below the width of the mask, since a wider shift is
    // undefined. Bits past the end of the table are left out: with names A, B and C, mask 5 (bits
    // 0 and 2) gives ["A", "C"], and mask 8 gives an empty array.
    for (int index = 0; index < count && index < 64; ++index) {
        if ((mask >> index) & 1) {
            set.push_back(TextOf(names[index]));
        }
    }
    return set;
}

mcp::json ProjectItemObjects::Clocks()
{
    mcp::json clocks = mcp::json::array();
    const int count = GetClockCount();
    for (int index = 0; index < count; ++index) {
        mcp::json clock = mcp::json::object();
        clock["index"] = index;
        clock["name"] = TextOf(GetClockName(index));
        clock["timeScale"] = double(GetClockTimeScale(index));
        clocks.push_back(std::move(clock));
    }
    return clocks;
}

mcp::json ProjectItemObjects::VirtualButton(uint64_t buttonID)
{
    const char* name = nullptr;
    int controller = 0;
    bool requireAll = false;
    // All outputs start at zero, null or false, so each has a defined value even if a call leaves
    // it unwritten.
    uint64_t buttons = 0, keys = 0, mouseButtons = 0;
    GetVirtualButtonInfo(buttonID, &name, &controller, &requireAll);
    GetVirtualButtonButtons(buttonID, &buttons, &keys, &mouseButtons);
    mcp::json button = mcp::json::object();
    // A decimal string keeps all 64 bits, where a JSON reader that holds numbers as doubles would
    // round identifiers above 2^53.
    button["identifier"] = std::to_string(buttonID);
    button["name"] = TextOf(name);
    // The stored controller number is answered one higher, so a stored 0 reads as 1. Code that
    // takes the answered number back has to subtract one again.
    button["controller"] = controller + 1;
    button["buttons"] = MaskNames(buttons, GetControllerButtonNames);
    button["keys"] = MaskNames(keys, GetKeycodeNames);
    button["mouseButtons"] = MaskNames(mouseButtons, GetMouseButtonNames);
    button["requireAllButtons"] = requireAll;
    return button;
}

mcp::json ProjectItemObjects::VirtualAxis(uint64_t axisID)
{
    const char* name = nullptr;
    int controller = 0;
    bool flag = false;
    uint64_t axes = 0;
    GetVirtualAxisInfo(axisID, &name, &controller, &flag, &axes);
    mcp::json axis = mcp::json::object();
    axis["identifier"] = std::to_string(axisID);
    axis["name"] = TextOf(name);
    // Shifted by one in the same way as in VirtualButton, so both kinds of item number controllers
    // alike.
    axis["controller"] = controller + 1;
    axis["axes"] = MaskNames(axes, GetControllerAxisNames);
    return axis;
}

mcp::json ProjectItemObjects::Achievement(uint64_t achievementID)
{
    mcp::json achievement = mcp::json::object();
    achievement["identifier"] = std::to_string(achievementID);
    achievement["name"] = TextOf(GetAchievementName(achievementID));
    achievement["type"] =
        ChoiceName(GetAchievementType(achievementID), AchievementsPane::TYPE_NAMES, AchievementsPane::kTypeCount);
    const char* variable = GetAchievementVariableName(achievementID);
    // A missing variable is answered as JSON null, which stays distinct from a variable whose name
    // is "". Both branches are wrapped in mcp::json because the conditional needs one common type.
    achievement["variable"] = variable != nullptr ? mcp::json(variable) : mcp::json(nullptr);
    return achievement;
}

mcp::json ProjectItemObjects::ExportTarget(uint64_t targetID)
{
    // The vector must stay alive until ChoiceName has run below, as types.data() points into it.
    const std::vector<const char*> types = ExportTargetTypeNames();
    ExportQualitySettings quality = {};
    GetExportTargetQualitySettings(targetID, &quality);
    mcp::json target = mcp::json::object();
    target["identifier"] = std::to_string(targetID);
    target["name"] = TextOf(GetExportTargetName(targetID));
    target["type"] = ChoiceName(GetExportTargetType(targetID), types.data(), int(types.size()));
    target["firstScene"] = TextOf(GetExportTargetFirstScene(targetID));
    target["clampImages"] = quality.clampImages != 0;
    target["maxImageDimension"] = quality.maxImageDimension;
    // Each optional group is asked for by capability, not by type name, so a key's absence tells
    // the caller that the setting does not apply to this target, as opposed to being empty or
    // false.
    if (ExportTargetHasAddress(targetID)) {
        target["projectName"] = TextOf(GetExternalDeploymentAddress(targetID));
    }
    if (ExportTargetSupportsSteamAppID(targetID)) {
        target["steamAppID"] = GetExportTargetSteamAppID(targetID);
    }
    if (ExportTargetSupportsSigning(targetID)) {
        target["signEnabled"] = GetExportTargetSignEnabled(targetID);
        target["signingIdentity"] = TextOf(GetExportTargetSigningIdentity(targetID));
        target["notarize"] = GetExportTargetNotarizeEnabled(targetID);
        target["notarizationProfile"] = TextOf(GetExportTargetNotarizationProfile(targetID));
    }
    return target;
}

std::vector<std::string> ProjectItemObjects::SigningIdentityNames()
{
    std::vector<std::string> names;
    const int count = GetSigningIdentityCount();
    for (int index = 0; index < count; ++index) {
        names.push_back(TextOf(GetSigningIdentityName(index)));
    }
    return names;
}

mcp::json ProjectItemObjects::Settings()
{
    ProjectInfo info = {};
    GetProjectInfo(&info);
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    mcp::json settings = mcp::json::object();
    settings["title"] = TextOf(info.title);
    settings["company"] = TextOf(info.company);
    settings["copyright"] = TextOf(info.copyright);
    settings["firstScene"] = TextOf(info.firstScene);
    settings["stageWidth"] = width;
    settings["stageHeight"] = height;
    // A stored value outside the table is answered as "", so one bad field does not stop the rest
    // of the settings from being read.
    settings["originLocation"] = ChoiceName(info.originLocation, ProjectSettingsPane::ORIGIN_LOCATION_NAMES,
                                            ProjectSettingsPane::kOriginLocationCount);
    settings["resizeBehavior"] = ChoiceName(info.resizeBehavior, ProjectSettingsPane::RESIZE_BEHAVIOR_NAMES,
                                            ProjectSettingsPane::kResizeBehaviorCount);
    settings["gridUnits"] = info.gridUnits;
    settings["rulerUnits"] = info.rulerUnits;
    settings["antiAliasing"] = info.antiAliasing;
    settings["clocks"] = Clocks();
    settings["virtualButtons"] = Each(GetVirtualButtonCount(), GetVirtualButtonID, VirtualButton);
    settings["virtualAxes"] = Each(GetVirtualAxisCount(), GetVirtualAxisID, VirtualAxis);
    settings["achievements"] = Each(GetAchievementCount(), GetAchievementID, Achievement);
    settings["exportTargets"] = Each(GetExportTargetCount(), GetExportTargetID, ExportTarget);
    settings["signingIdentities"] = SigningIdentityNames();
    return settings;
}

} // namespace KS
