#pragma once

#include "core/Object.h"

namespace KS {

// Replication of variables and lists over a session.
class NetworkSync : public Object {
};

} // namespace KS
