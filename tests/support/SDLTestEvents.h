#pragma once

#include <SDL.h>

namespace KS {

// Events as SDL hands them out, for tests that feed a loop or a translator.
inline SDL_Event MotionEvent(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

} // namespace KS
