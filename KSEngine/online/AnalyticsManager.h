#pragma once

#include "core/Object.h"

namespace KS {

// Anonymous usage events.
class AnalyticsManager : public Object {
};

} // namespace KS
