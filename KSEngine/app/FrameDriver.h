#pragma once

namespace KS {

// Runs one frame of every live root, as the host's RunFrame asks: the current
// root first, then play-mode instances 1 to 3, each with its pool made current.
class FrameDriver {
public:
    static void RunFrame();
    // One frame of the current root. Paused without advance draws the scene
    // without moving it on; nothing happens when there is no current root.
    static void RunFrameForCurrentRoot(bool paused, bool advance);
};

} // namespace KS
