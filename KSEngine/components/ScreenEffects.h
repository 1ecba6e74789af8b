#pragma once

#include "core/Object.h"

namespace KS {

// The screen fade of one root.
class ScreenEffects : public Object {
};

} // namespace KS
