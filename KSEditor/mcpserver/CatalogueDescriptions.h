#pragma once

#include <string>
#include <vector>

namespace KS {

// The first count non-null names, each in double quotes, joined by ", ";
// "" when there is none. Every list of allowed values in a tool's description
// or error is one; bytes that are not UTF-8 become U+FFFD.
std::string JoinQuoted(const char* const* names, int count);

// "Linux", "Windows", "Web", "Console", "KestrineHub", as the export commands name the types.
std::vector<const char*> ExportTargetTypeNames();

// The parameter descriptions the catalogue builds from the shared name
// tables, joined once each time the server starts and shared by the tools that use them.
struct CatalogueDescriptions {
    std::string originLocation;         // "One of: " + the origin locations
    std::string resizeBehavior;         // "One of: " + the resize behaviours
    std::string controllerButtons;      // "Controller buttons, from: " + the 14 buttons
    std::string keys;                   // "Keyboard keys, from: " + the 60 keys
    std::string mouseButtons;           // "Mouse buttons, from: " + the 3 buttons
    std::string controllerAxes;         // "Controller axes, from: " + the 10 axes
    std::string createAchievementType;  // the achievement types and the default
    std::string achievementType;        // "One of: " + the achievement types
    std::string exportTargetType;       // "One of: " + the export target types

    static CatalogueDescriptions Build();
};

} // namespace KS
