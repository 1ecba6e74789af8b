#pragma once

#include "core/Object.h"

namespace KS {

// Sound playback of a player root. It opens no output device yet, so there is
// nothing to pause or resume.
class SoundManager : public Object {
public:
    void PauseAllSound() {}
    void ResumeAllSound() {}
};

} // namespace KS
