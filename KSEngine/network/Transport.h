#pragma once

#include "core/Object.h"

namespace KS {

// Carries session messages between peers.
class Transport : public Object {
};

} // namespace KS
