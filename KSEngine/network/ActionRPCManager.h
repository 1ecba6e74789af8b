#pragma once

#include "core/Object.h"

namespace KS {

// Remote action triggers over a session.
class ActionRPCManager : public Object {
};

} // namespace KS
