#pragma once

namespace KS {

// The project's achievements. For now only the names of the achievement
// types, which the MCP tools read and write achievements by.
class AchievementsPane {
public:
    static constexpr int kTypeCount = 3;
    // Indexed by the achievement type.
    static const char* const TYPE_NAMES[kTypeCount];
};

} // namespace KS
