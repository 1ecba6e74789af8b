/*
 * Turns the name tables of the settings panes, the input commands and the export commands into
 * quoted lists, and puts a lead-in before each to make a parameter description. Build does the
 * assembly, and each list goes through JoinQuoted, with its count passed in or asked of the table.
 * No state is kept between calls, and the returned struct owns its text.
 */
#include "mcpserver/CatalogueDescriptions.h"

#include "api/ExportCommands.h"
#include "api/VirtualInputCommands.h"
#include "mcpserver/Utf8Text.h"
#include "panes/AchievementsPane.h"
#include "panes/ProjectSettingsPane.h"

namespace KS {

std::string JoinQuoted(const char* const* names, int count)
{
    std::string text;
    // A null table gives "" whatever the count. A null entry still uses up one of the count: "A",
    // null, "B" with a count of 2 gives only "A".
    for (int index = 0; names != nullptr && index < count; ++index) {
        if (names[index] == nullptr) {
            continue;
        }
        // Tests the text, not the index, so a null first entry leaves no leading comma.
        if (!text.empty()) {
            text += ", ";
        }
        text += '"';
        text += Utf8Text(names[index]);
        text += '"';
    }
    return text;
}

namespace {

// A name table of the input commands, all its entries.
std::string JoinQuotedTable(const char* const* (*table)(int* count))
{
    int count = 0;
    // A statement of its own, because the call fills count and the order in which arguments are
    // evaluated is not fixed.
    const char* const* names = table(&count);
    return JoinQuoted(names, count);
}

} // namespace

std::vector<const char*> ExportTargetTypeNames()
{
    std::vector<const char*> names;
    const int count = GetExportTargetTypeCount();
    for (int type = 0; type < count; ++type) {
        // Only the pointer is stored, so the names must outlive the vector.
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
    built.controllerButtons = "Controller buttons, from: " + JoinQuotedTable(GetControllerButtonNames);
    built.keys = "Keyboard keys, from: " + JoinQuotedTable(GetKeycodeNames);
    built.mouseButtons = "Mouse buttons, from: " + JoinQuotedTable(GetMouseButtonNames);
    built.controllerAxes = "Controller axes, from: " + JoinQuotedTable(GetControllerAxisNames);
    // The default is spelled out here, so renaming that type in the table means changing this text
    // too.
    built.createAchievementType = "One of: " + achievementTypes + " (default \"All or Nothing\")";
    built.achievementType = "One of: " + achievementTypes;
    built.exportTargetType = "One of: " + JoinQuoted(targetTypes.data(), int(targetTypes.size()));
    return built;
}

} // namespace KS
