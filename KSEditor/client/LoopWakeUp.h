#pragma once

#include <SDL.h>

namespace KS {

// Ends the loop's idle wait for events from any thread: an SDL user event of
// the editor's own type, which the loop drops once seen. Every source of
// main-thread work that arrives off the main thread (MCP calls, file
// changes) posts through it. At most one is in SDL's queue at a time.
class LoopWakeUp {
public:
    // Registers the event type, once SDL's events are started; false when SDL has none left.
    static bool Install();
    // Any thread; nothing before Install.
    static void Post();
    // A wake-up, now taken: the next Post sends another.
    static bool Take(const SDL_Event& event);
};

} // namespace KS
