#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/HostCallbacks.h"
#include "core/Object.h"

namespace KS {

class RootServices;

class ReferenceMonitor;
class Scene;
class SceneAsset;
class SceneChangedEvent;

// Loads, constructs and selects the scenes of one root and runs the current
// scene's frame when the frame driver drives the root. Builds and switches
// asked for while a frame runs (an action changing the scene) wait for the
// end of that frame's Update, the build before the switch. Main thread only.
class SceneManager : public Object {
public:
    // Told the path of a scene load when it starts and the current scene's
    // path (null for none) when a selection is done.
    using SceneLoadCallback = HostCallbacks::SceneLoad;

    // Process-wide, for every root, kept with the other host callbacks; either may be null.
    static void SetSceneLoadCallbacks(SceneLoadCallback loadStart, SceneLoadCallback loadEnd);

    ~SceneManager() override;
    void Init() override;
    // Releases the current scene through the root's asset database.
    void Shutdown() override;

    // A full frame of the current scene, then the build and the switch asked for during it.
    void Update();
    // The paused editor's frame: the current scene is drawn, not advanced;
    // builds and switches asked for meanwhile wait for the next Update.
    void RenderOnly();

    // The scene asset of the path with its load started (finished on return
    // when blocking); null for a path that names no asset.
    Handle<SceneAsset> PreloadScene(const char* path, bool blocking);
    // Builds the asset's scene under a fresh reference monitor; during an
    // update only remembered (a later request replaces an earlier one).
    void ConstructScene(const Handle<SceneAsset>& asset);
    // Makes the built asset current and tells everyone; a null asset clears the
    // scene; an asset not built yet is ignored. During an update only remembered.
    void SelectScene(const Handle<SceneAsset>& asset);

    void PushNewReferenceMonitor();
    // With merge, the monitor below takes over what the popped one recorded.
    void PopReferenceMonitor(bool merge);
    // The top monitor; null for an empty stack.
    Handle<ReferenceMonitor> GetReferenceMonitor() const;

    // The current scene when its unique id is uniqueID, else null.
    Handle<Scene> GetSceneByID(uint64_t uniqueID) const;
    // Null when there is no current asset or it is not built.
    Handle<Scene> GetCurrentScene() const;
    // The current scene of the root's scene manager; null when there is no
    // root, no scene manager or no current scene.
    static Handle<Scene> GetCurrentSceneOfRoot(const RootServices& root);
    static Handle<Scene> GetCurrentSceneOfPool(int32_t pool);
    // The pool's scene manager, or null. Objects and actions ask for it many
    // times a frame, so the one found last serves until the roots change or a
    // scene manager is destroyed. Valid until then; use it at once.
    static SceneManager* FindForPool(int32_t pool);
    const Handle<SceneAsset>& GetCurrentSceneAsset() const { return mCurrentSceneAsset; }
    bool IsInUpdate() const { return mInUpdate; }

private:
    void CarryOutSelection(const Handle<SceneAsset>& asset);

    static inline std::atomic<uint64_t> sDestructions{0};  // read by FindForPool

    Handle<SceneAsset> mCurrentSceneAsset;   // null before the first selection
    Handle<SceneAsset> mPendingSelection;    // asked for during an update
    Handle<SceneAsset> mPendingConstruction; // asked for during an update
    Handle<SceneChangedEvent> mSceneChangedEvent;  // reused for every broadcast
    std::vector<Handle<ReferenceMonitor>> mReferenceMonitors;  // a stack; the back is current
    bool mInUpdate = false;  // while Update or RenderOnly runs the scene
};

} // namespace KS
