#pragma once

#include "core/Object.h"

namespace KS {

// Builds game data packages and standalone players.
class PackageBuilder : public Object {
};

} // namespace KS
