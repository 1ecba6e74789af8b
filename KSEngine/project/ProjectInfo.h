#pragma once

#include <cstdint>

namespace KS {

// The project's general settings as the settings commands and their undo
// step exchange them; the host's record of the same name carries a bool for
// the analytics byte, which is kept here as stored. Owns no text.
struct ProjectInfo {
    const char* title = nullptr;  // null: empty
    const char* company = nullptr;
    const char* copyright = nullptr;
    const char* firstScene = nullptr;  // absolute, or relative to the project folder
    int32_t originLocation = 0;
    int32_t resizeBehavior = 0;
    int32_t rulerUnits = 0;
    int32_t gridUnits = 0;
    bool antiAliasing = false;
    uint8_t analyticsEnabled = 0;  // usage events go only while exactly 1
};

} // namespace KS
