#pragma once

struct SDL_Window;

namespace KS {

// Whether Alt is held as the editor starts. SDL learns the keyboard's state
// only once its window has focus, which comes later; on X11 the server is
// asked directly.
class StartupKeys {
public:
    static bool AltHeld(SDL_Window* window);
};

} // namespace KS
