#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class ReferenceMonitor;
class Scene;

// Loads, constructs and selects the scenes of one root, runs the current
// scene's frame when the frame driver drives the root, and keeps the stack of
// reference monitors that copies of objects are made under. Until scenes can
// be loaded a root has no current scene, and both frames have nothing to run.
class SceneManager : public Object {
public:
    // A full frame of the current scene.
    void Update() {}
    // The paused editor's frame: the current scene is drawn, not advanced.
    void RenderOnly() {}

    void PushNewReferenceMonitor();
    // Nothing on an empty stack. With merge, the monitor below (if any) takes
    // over what the removed one recorded.
    void PopReferenceMonitor(bool merge);
    // The top monitor; null for an empty stack.
    Handle<ReferenceMonitor> GetReferenceMonitor() const;

    // The scene being played or edited; null while none is selected (scene
    // assets cannot be selected yet, so always null for now).
    Handle<Scene> GetCurrentScene() const;
    // The current scene when it has this unique id, else null.
    Handle<Scene> GetSceneByID(uint64_t uniqueID) const;

private:
    std::vector<Handle<ReferenceMonitor>> mReferenceMonitors;  // the last is current
};

} // namespace KS
