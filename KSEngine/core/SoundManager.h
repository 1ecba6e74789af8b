#pragma once

#include "core/Object.h"

namespace KS {

// Sound playback of a player root.
class SoundManager : public Object {
};

} // namespace KS
