#pragma once

#include "core/Object.h"

namespace KS {

// HTTP requests of one root.
class NetworkManager : public Object {
};

} // namespace KS
