#pragma once

#include "core/Object.h"

namespace KS {

// The achievements of one root.
class AchievementManager : public Object {
};

} // namespace KS
