#pragma once

#include "core/Object.h"

namespace KS {

// The screen fade of one root.
class ScreenEffects : public Object {
public:
    // Ends any fade when a scene is selected. There is no fade to end until
    // the fade-screen processor runs one.
    void Reset() {}
};

} // namespace KS
