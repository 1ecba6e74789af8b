#pragma once

namespace KS {

// What every host on this platform hands the engine before it loads a
// project: the SDL2 audio output for the games' sound, and the desktop's
// opener for web addresses. Both are process-wide.
class HostPlatform {
public:
    static void Install();
    // Takes both away again, before the host unloads the engine.
    static void Uninstall();
};

} // namespace KS
