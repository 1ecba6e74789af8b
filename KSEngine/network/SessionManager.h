#pragma once

#include "core/Object.h"

namespace KS {

// The multiplayer session of a player root.
class SessionManager : public Object {
};

} // namespace KS
