#include "panes/AchievementsPane.h"

namespace KS {

const char* const AchievementsPane::TYPE_NAMES[kTypeCount] = {"All or Nothing", "Percentage", "Incremental"};

} // namespace KS
