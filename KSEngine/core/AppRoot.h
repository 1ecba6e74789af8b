#pragma once

#include <cstdint>
#include <map>

#include "core/Handle.h"
#include "core/ObjectMutex.h"

namespace KS {

class SceneManager;
class Project;
class SelectionManager;
class AssetDatabase;
class RenderContext;
class TimeManager;
class Editor;
class InputManager;
class ActionMonitor;
class TextDatabaseManager;
class TextDatabase;
class JobManager;
class StorageInterface;
class AccountManager;
class ExternalDeploymentManager;
class AnalyticsManager;
class ScreenEffects;
class SoundManager;
class CameraManager;
class Device;
class EventManager;
class UndoManager;
class NetworkManager;
class SessionManager;
class NetworkSync;
class ActionRPCManager;
class DebugManager;
class AchievementManager;
class Platform;
class SaveGameManager;
class PackageBuilder;
class FocusManager;
class PhysicsManager;
class Transport;

// One engine instance: the root of one object pool, holding a handle to every
// manager it created there (or shares with the editor root).
class AppRoot : public Object {
public:
    enum Mode : int32_t { kModeNone = 0, kModeEditor = 1, kModePlayer = 2 };

    static Handle<AppRoot> GetInstance(int32_t pool, bool create = false);
    static void DeleteInstance(int32_t pool);
    static bool IsInstanceValid(int32_t pool);

    void Init() override;
    void Shutdown() override;

    void SetupForEditor();
    void SharedSetup();
    void SetupForPlayer(const Handle<StorageInterface>& assetStorage, const Handle<StorageInterface>& saveGameStorage);
    void SetupForPlayerInEditor(const Handle<AppRoot>& editorRoot);

    Handle<SceneManager> GetSceneManager() const { return mSceneManager; }
    Handle<UndoManager> GetUndoManager() const { return mUndoManager; }
    Handle<InputManager> GetInputManager() const { return mInputManager; }
    Handle<SelectionManager> GetSelectionManager() const { return mSelectionManager; }
    Handle<AssetDatabase> GetAssetDatabase() const { return mAssetDatabase; }
    Handle<StorageInterface> GetStorage() const { return mAssetStorage; }
    // The current text database of the text database manager, loaded on first
    // use; null when the root has no manager.
    Handle<TextDatabase> GetTextDatabase() const;

    int32_t mMode = kModeNone;
    int32_t mPlayerTransportMode = 0;  // 1 in the editor root: play-mode instance 0 uses a socket transport

    Handle<SceneManager> mSceneManager;
    Handle<Project> mProject;
    Handle<SelectionManager> mSelectionManager;
    Handle<AssetDatabase> mAssetDatabase;
    Handle<RenderContext> mRenderContext;
    Handle<TimeManager> mTimeManager;
    Handle<Editor> mEditor;
    Handle<InputManager> mInputManager;
    Handle<ActionMonitor> mActionMonitor;
    Handle<TextDatabaseManager> mTextDatabaseManager;
    Handle<JobManager> mJobManager;
    Handle<StorageInterface> mAssetStorage;
    Handle<StorageInterface> mSaveGameStorage;
    Handle<AccountManager> mAccountManager;
    Handle<ExternalDeploymentManager> mExternalDeploymentManager;
    Handle<AnalyticsManager> mAnalyticsManager;
    Handle<ScreenEffects> mScreenEffects;
    Handle<SoundManager> mSoundManager;
    Handle<CameraManager> mCameraManager;
    Handle<Device> mDevice;
    Handle<EventManager> mEventManager;
    Handle<UndoManager> mUndoManager;
    Handle<NetworkManager> mNetworkManager;
    Handle<SessionManager> mSessionManager;
    Handle<NetworkSync> mNetworkSync;
    Handle<ActionRPCManager> mActionRPCManager;
    Handle<DebugManager> mDebugManager;
    Handle<AchievementManager> mAchievementManager;
    Handle<Platform> mPlatform;
    Handle<SaveGameManager> mSaveGameManager;
    Handle<PackageBuilder> mPackageBuilder;
    Handle<FocusManager> mFocusManager;
    Handle<PhysicsManager> mPhysicsManager;
    Handle<Transport> mTransport;

private:
    template <typename T>
    Handle<T> Create()
    {
        return Handle<T>(ObjectTracker::GetInstance()->CreateObject<T>(GetPool()));
    }

    // Before a root's registry entry lets go of it, on the main thread: workers
    // hold roots and job managers for a moment in their lookups, so the workers
    // of the manager the root owns stop here first, and the root and its
    // managers go on this thread, not on a worker. A borrowed manager runs on.
    static void StopOwnedWorkers(const Handle<AppRoot>& root);

    // Worker jobs look roots up by pool while the main thread adds and removes them.
    static ObjectMutex& RegistryMutex();
    static std::map<int32_t, Handle<AppRoot>>& Registry();
};

Handle<AppRoot> GetEditorRoot(bool create);
int32_t GetPlayerPool(int32_t slot);
Handle<AppRoot> GetPlayerRoot(bool create, int32_t slot);
Handle<AppRoot> GetEditorPlayerRoot(bool create, int32_t slot);
void PushCurrentPool(int32_t pool);
void PopCurrentPool();
Handle<AppRoot> GetAppRoot();

} // namespace KS
