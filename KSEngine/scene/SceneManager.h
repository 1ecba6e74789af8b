#pragma once

#include "core/Object.h"

namespace KS {

// Loads, constructs and selects the scenes of one root and runs the current
// scene's frame when the frame driver drives the root. Until scenes can be
// loaded a root has no current scene, and both frames have nothing to run.
class SceneManager : public Object {
public:
    // A full frame of the current scene.
    void Update() {}
    // The paused editor's frame: the current scene is drawn, not advanced.
    void RenderOnly() {}
};

} // namespace KS
