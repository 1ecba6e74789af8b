#include "mcpserver/CatalogueDescriptions.h"

#include "api/ExportCommands.h"
#include "input/InputCodes.h"
#include "mcpserver/Utf8Text.h"
#include "panes/AchievementsPane.h"
#include "panes/ProjectSettingsPane.h"

namespace KS {

std::string JoinQuoted(const char* const* names, int count)
{
    std::string text;
    for (int index = 0; names != nullptr && index < count; ++index) {
        if (names[index] == nullptr) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += '"';
        text += Utf8Text(names[index]);
        text += '"';
    }
    return text;
}

std::vector<const char*> ExportTargetTypeNames()
{
    std::vector<const char*> names;
    const int count = GetExportTargetTypeCount();
    for (int type = 0; type < count; ++type) {
        names.push_back(GetExportTargetTypeName(type));
    }
    return names;
}

CatalogueDescriptions CatalogueDescriptions::Build()
{
    CatalogueDescriptions built;
    const std::string achievementTypes = JoinQuoted(AchievementsPane::TYPE_NAMES, AchievementsPane::kTypeCount);
    const std::vector<const char*> targetTypes = ExportTargetTypeNames();
    built.originLocation = "One of: " + JoinQuoted(ProjectSettingsPane::ORIGIN_LOCATION_NAMES,
                                                   ProjectSettingsPane::kOriginLocationCount);
    built.resizeBehavior = "One of: " + JoinQuoted(ProjectSettingsPane::RESIZE_BEHAVIOR_NAMES,
                                                   ProjectSettingsPane::kResizeBehaviorCount);
    built.controllerButtons =
        "Controller buttons, from: " + JoinQuoted(CONTROLLER_BUTTON_NAMES, kControllerButtonCount);
    built.keys = "Keyboard keys, from: " + JoinQuoted(KEYCODE_NAMES, kKeycodeCount);
    built.mouseButtons = "Mouse buttons, from: " + JoinQuoted(MOUSE_BUTTON_NAMES, kMouseButtonCount);
    built.controllerAxes = "Controller axes, from: " + JoinQuoted(CONTROLLER_AXIS_NAMES, kControllerAxisCount);
    built.createAchievementType = "One of: " + achievementTypes + " (default \"All or Nothing\")";
    built.achievementType = "One of: " + achievementTypes;
    built.exportTargetType = "One of: " + JoinQuoted(targetTypes.data(), int(targetTypes.size()));
    return built;
}

} // namespace KS
