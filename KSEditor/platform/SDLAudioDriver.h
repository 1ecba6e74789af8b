#pragma once

#include <string>

namespace KS {

// SDL's audio driver, shared by every open output in the process and held by
// a count of our own. It is started with SDL_AudioInit rather than as an SDL
// subsystem: the subsystem would also count SDL's event subsystem, which the
// main thread's window counts unguarded, and outputs open on threads of their
// own. Any thread; the driver starts with the first holder and stops with the last.
class SDLAudioDriver {
public:
    // False, with SDL's reason in error, when no driver starts; nothing is then held.
    static bool Acquire(std::string& error);
    // Lets go of one successful Acquire. The last one stops the driver, which
    // may wait on the driver's own threads (ALSA's hot-plug thread sleeps in
    // steps of 100 ms).
    static void Release();
};

} // namespace KS
