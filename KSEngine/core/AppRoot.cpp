/*
 * Builds one root per object pool and keeps it in a registry, each root holding the managers of an
 * editor, a player or a play-mode session. The root getters look the pool up and, if asked to
 * create, make the object and run one of three setup methods on it; Init is what enters it in the
 * registry. Pool 0 belongs to the editor, while play slots get a pool on first use. When a root is
 * deleted or replaced, the job workers it owns are stopped outside the registry lock.
 */
#include "core/AppRoot.h"

#include <vector>

#include "actions/ActionMonitor.h"
#include "assets/AchievementManager.h"
#include "assets/AssetDatabase.h"
#include "assets/Project.h"
#include "assets/SaveGameManager.h"
#include "components/PhysicsManager.h"
#include "components/ScreenEffects.h"
#include "core/CameraManager.h"
#include "core/DebugManager.h"
#include "core/Device.h"
#include "core/EventManager.h"
#include "core/FocusManager.h"
#include "core/GenericStorage.h"
#include "core/InputManager.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/PackageStorage.h"
#include "core/RegisterTypes.h"
#include "core/Platform.h"
#include "core/SoundManager.h"
#include "core/StorageInterface.h"
#include "core/TimeManager.h"
#include "data/TextDatabaseManager.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoManager.h"
#include "network/ActionRPCManager.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkSync.h"
#include "network/SessionManager.h"
#include "network/SocketTransport.h"
#include "online/AccountManager.h"
#include "online/AnalyticsManager.h"
#include "online/ExternalDeploymentManager.h"
#include "online/NetworkManager.h"
#include "online/PackageBuilder.h"
#include "render/RenderContext.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr int32_t kPlayerSlotCount = 4;
int32_t sPlayerPools[kPlayerSlotCount] = {0, 0, 0, 0};  // 0: not created yet
// The innermost pool is last. GetAppRoot answers for it, so a push needs a matching pop.
std::vector<int32_t> sCurrentPoolStack;

// How a debug break reaches the running actions of the root that broke.
void PauseActionsOfPool(int32_t pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (root.Valid() && root->mActionMonitor.Valid()) {
        root->mActionMonitor->PauseExecution();
    }
}

// Creates the root and runs setup on it while the local handle keeps it alive. Setting the
// callback again for a further root changes nothing, as it is the same function and receives the
// pool as an argument.
template <typename T>
Handle<AppRoot> BuildRoot(int32_t pool, T setup)
{
    DebugManager::SetPauseActionsCallback(PauseActionsOfPool);
    Handle<AppRoot> root(ObjectTracker::GetInstance()->CreateObject<AppRoot>(pool));
    setup(root);
    return root;
}

} // namespace

ObjectMutex& AppRoot::RegistryMutex()
{
    // Made on first use and never deleted, so it still exists if destructors of static objects
    // reach the registry at exit.
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

std::map<int32_t, Handle<AppRoot>>& AppRoot::Registry()
{
    // Left undeleted like the mutex: roots still registered at exit are not torn down in static
    // destruction order.
    static std::map<int32_t, Handle<AppRoot>>* sInstances = new std::map<int32_t, Handle<AppRoot>>();
    return *sInstances;
}

Handle<AppRoot> AppRoot::GetInstance(int32_t pool, bool create)
{
    (void)create;
    // The handle is copied under the lock, so the caller has a reference of its own afterwards.
    // The result is null both for an unknown pool and for one whose root was deleted.
    ScopedObjectMutex lock(RegistryMutex());
    auto& instances = Registry();
    auto found = instances.find(pool);
    if (found == instances.end()) {
        return Handle<AppRoot>();
    }
    return found->second;
}

void AppRoot::DeleteInstance(int32_t pool)
{
    Handle<AppRoot> released;
    {
        ScopedObjectMutex lock(RegistryMutex());
        auto& instances = Registry();
        auto found = instances.find(pool);
        if (found == instances.end()) {
            return;
        }
        // The entry stays; the root is destroyed outside the lock, once no one else holds it.
        released = std::move(found->second);
        // Set to null explicitly, so lookups do not depend on what the move left behind.
        found->second = Handle<AppRoot>();
    }
    // This takes the registry lock itself and shuts workers down, so it runs after the scope
    // above: a worker calling GetInstance meanwhile would be held up by the lock.
    StopOwnedWorkers(released);
}

void AppRoot::StopOwnedWorkers(const Handle<AppRoot>& root)
{
    // A play-mode root borrows the editor's job manager, which has another pool. With the editor
    // in pool 0 and the play root in pool 3, the manager's pool is 0, so deleting root 3 returns
    // here and the editor's workers run on.
    if (!root.Valid() || !root->mJobManager.Valid() || root->mJobManager->GetPool() != root->GetPool()) {
        return;
    }
    // The workers stop first; only then are the loaders they were running abandoned.
    root->mJobManager->Shutdown();
    // Every root on this manager, play-mode roots included: a loader left
    // mid-run would keep its database alive for good.
    std::vector<Handle<AssetDatabase>> databases;
    {
        // Only collected under the lock. The handles in the vector keep the databases alive until
        // they are worked on after it.
        ScopedObjectMutex lock(RegistryMutex());
        for (const auto& [pool, each] : Registry()) {
            if (each.Valid() && each->mJobManager.Equal(root->mJobManager) && each->mAssetDatabase.Valid()) {
                databases.push_back(each->mAssetDatabase);
            }
        }
    }
    // Both callers have already taken this root out of the registry, so the loop above does not
    // meet it and its own database is added here.
    if (root->mAssetDatabase.Valid()) {
        databases.push_back(root->mAssetDatabase);
    }
    for (const Handle<AssetDatabase>& database : databases) {
        database->AbandonStoppedLoaders();
    }
}

bool AppRoot::IsInstanceValid(int32_t pool)
{
    return GetInstance(pool).Valid();
}

void AppRoot::Init()
{
    Handle<AppRoot> previous;
    {
        ScopedObjectMutex lock(RegistryMutex());
        // Indexing adds a null entry for a new pool. If the pool already had a root, it is moved
        // out and the new one takes its place under the same lock, so no lookup finds a gap
        // between them.
        Handle<AppRoot>& entry = Registry()[GetPool()];
        previous = std::move(entry);
        entry = Handle<AppRoot>(this);
    }
    StopOwnedWorkers(previous);
    mMode = kModeNone;
    mPlayerTransportMode = 0;
    mTransport.Clear();
    RegisterTypes();
}

// The managers an editor root and a stand-alone player root have in common. Callers set
// mAssetStorage beforehand, because the database receives it here, and add what depends on these
// managers afterwards. A play-mode root in the editor has its own sequence, since it shares or
// copies some of them.
void AppRoot::SharedSetup()
{
    mProject = Create<Project>();
    mTimeManager = Create<TimeManager>();
    mDevice = Create<Device>();
    // Before the camera, whose Init pans to the viewport centre.
    mProject->SyncViewportToDevice();
    mSceneManager = Create<SceneManager>();
    mAssetDatabase = Create<AssetDatabase>();
    mAssetDatabase->SetStorage(mAssetStorage);
    mRenderContext = Create<RenderContext>();
    mInputManager = Create<InputManager>();
    mTextDatabaseManager = Create<TextDatabaseManager>();
    mJobManager = Create<JobManager>();
    mScreenEffects = Create<ScreenEffects>();
    mCameraManager = Create<CameraManager>();
    mEventManager = Create<EventManager>();
    mNetworkManager = Create<NetworkManager>();
    mAchievementManager = Create<AchievementManager>();
    mSaveGameManager = Create<SaveGameManager>();
    mActionMonitor = Create<ActionMonitor>();
    mNetworkSync = Create<NetworkSync>();
}

void AppRoot::SetupForEditor()
{
    mMode = kModeEditor;
    // One storage serves both assets and saved games.
    Handle<GenericStorage> storage = Create<GenericStorage>();
    mAssetStorage = storage;
    mSaveGameStorage = storage;
    SharedSetup();
    mSelectionManager = Create<SelectionManager>();
    mEditor = Create<Editor>();
    // Needs both the input manager and the editor to exist; Shutdown undoes it before it clears
    // mEditor.
    mInputManager->Subscribe(mEditor);
    mUndoManager = Create<UndoManager>();
    mAccountManager = Create<AccountManager>();
    mExternalDeploymentManager = Create<ExternalDeploymentManager>();
    mPlatform = Create<Platform>();
    mPackageBuilder = Create<PackageBuilder>();
    mAnalyticsManager = Create<AnalyticsManager>();
    mDebugManager = Create<DebugManager>();
    mDebugManager->SetEditor(mEditor);
}

void AppRoot::SetupForPlayer(const Handle<StorageInterface>& assetStorage,
                             const Handle<StorageInterface>& saveGameStorage)
{
    mMode = kModePlayer;
    mAssetStorage = assetStorage;
    mSaveGameStorage = saveGameStorage;
    SharedSetup();
    mSoundManager = Create<SoundManager>();
    mPlatform = Create<Platform>();
    mFocusManager = Create<FocusManager>();
    mPhysicsManager = Create<PhysicsManager>();
    mSessionManager = Create<SessionManager>();
    // The sync object was made in SharedSetup, before there was a session manager, so the two are
    // joined here.
    mNetworkSync->SetSessionManager(mSessionManager);
    mActionRPCManager = Create<ActionRPCManager>();
    mActionRPCManager->SetSessionManager(mSessionManager);
}

// Sets up a game running inside the editor. The storage, network, job and save-game managers are
// the editor's own, while project and input manager are duplicated into this pool, so the game
// works on its own copies.
void AppRoot::SetupForPlayerInEditor(const Handle<AppRoot>& editorRoot)
{
    // On this path the root stays registered, with kModeNone and its managers null.
    if (!editorRoot.Valid() || !editorRoot->mProject.Valid()) {
        KS_ERROR("Play-mode root %d not set up: no editor root", GetPool());
        return;
    }
    mMode = kModePlayer;
    mProject = editorRoot->mProject->Duplicate(GetPool());
    mAssetStorage = editorRoot->mAssetStorage;
    mSaveGameStorage = editorRoot->mAssetStorage;
    mSoundManager = Create<SoundManager>();
    mNetworkManager = editorRoot->mNetworkManager;
    mTimeManager = Create<TimeManager>();
    mDevice = Create<Device>();
    mProject->SyncViewportToDevice();
    if (editorRoot->mDevice.Valid()) {
        mDevice->SetWindowSize(editorRoot->mDevice->GetWindowSize());
    }
    mAssetDatabase = Create<AssetDatabase>();
    // What the game does not have itself it borrows from the editor, if sharable.
    if (editorRoot->mAssetDatabase.Valid()) {
        mAssetDatabase->SetFallbackDatabase(editorRoot->mAssetDatabase);
        mAssetDatabase->mRootFolder = editorRoot->mAssetDatabase->mRootFolder;
    }
    mAssetDatabase->SetStorage(mAssetStorage);
    mRenderContext = Create<RenderContext>();
    mCameraManager = Create<CameraManager>();
    mTextDatabaseManager = Create<TextDatabaseManager>();
    mSceneManager = Create<SceneManager>();
    mActionMonitor = Create<ActionMonitor>();
    // The game starts with the editor's virtual buttons and axes, and no live input.
    mInputManager = editorRoot->mInputManager.Valid() ? editorRoot->mInputManager->Duplicate(GetPool())
                                                      : Create<InputManager>();
    mJobManager = editorRoot->mJobManager;
    mScreenEffects = Create<ScreenEffects>();
    mEventManager = Create<EventManager>();
    mPlatform = Create<Platform>();
    mAchievementManager = Create<AchievementManager>();
    mSelectionManager = Create<SelectionManager>();
    mSaveGameManager = editorRoot->mSaveGameManager;
    mFocusManager = Create<FocusManager>();
    mDebugManager = Create<DebugManager>();
    mDebugManager->Duplicate(editorRoot->mDebugManager);
    mPhysicsManager = Create<PhysicsManager>();
    mSessionManager = Create<SessionManager>();

    // Only instance 0 may join players on the network; the others talk in-process.
    bool socket = GetPool() == GetPlayerPool(0) && editorRoot->mPlayerTransportMode == 1;
    // With the editor's transport mode at 1, slot 0 gets the socket and slot 2 the loopback; with
    // mode 0, slot 0 gets the loopback too.
    if (socket) {
        mTransport = Create<SocketTransport>();
    } else {
        mTransport = Create<LoopbackTransport>();
    }
    if (!mTransport->Initialize()) {
        KS_ERROR("Play-mode root %d: the session transport did not start", GetPool());
    }
    // The session is handed a plain pointer and mTransport holds the object, which is why Shutdown
    // detaches it before clearing the handle.
    mSessionManager->SetTransport(mTransport.Get());

    mNetworkSync = Create<NetworkSync>();
    mNetworkSync->PopulateFrom(editorRoot->mNetworkSync);
    mNetworkSync->SetSessionManager(mSessionManager);
    mActionRPCManager = Create<ActionRPCManager>();
    mActionRPCManager->SetSessionManager(mSessionManager);

    // Needs both the duplicated project and this root's own time manager.
    mProject->SyncClocksToTimeManager();
    mCameraManager->ResetPan();
    mCameraManager->ResetZoom();
}

void AppRoot::Shutdown()
{
    // The session lets go of the transport before the transport goes.
    if (mSessionManager.Valid()) {
        mSessionManager->Shutdown();
        mSessionManager->SetTransport(nullptr);
    }
    if (mTransport.Valid()) {
        mTransport->Shutdown();
        mTransport.Clear();
    }
    // In a play-mode root this drops only a reference, as the editor still holds the same manager.
    mJobManager.Clear();
    mSceneManager.Clear();
    mSelectionManager.Clear();
    mAssetDatabase.Clear();
    mEventManager.Clear();
    // A player root has no editor, and the null handle unsubscribes nothing.
    if (mInputManager.Valid()) {
        mInputManager->Unsubscribe(mEditor);
    }
    mEditor.Clear();
}

// Null when the root has no text database manager, as before setup.
Handle<TextDatabase> AppRoot::GetTextDatabase() const
{
    return mTextDatabaseManager.Valid() ? mTextDatabaseManager->GetCurrentTextDatabase() : Handle<TextDatabase>();
}

Handle<AppRoot> GetEditorRoot(bool create)
{
    Handle<AppRoot> root = AppRoot::GetInstance(0);
    if (!root.Valid() && create) {
        root = BuildRoot(0, [](const Handle<AppRoot>& built) { built->SetupForEditor(); });
    }
    return root;
}

// A slot keeps its pool for the life of the process, even after its root is deleted, so a new root
// for the slot registers under the same number. Slot 4 is out of range and gives -1.
int32_t GetPlayerPool(int32_t slot)
{
    if (slot < 0 || slot >= kPlayerSlotCount) {
        KS_ERROR("No play-mode slot %d", slot);
        return -1;
    }
    if (sPlayerPools[slot] == 0) {
        sPlayerPools[slot] = ObjectTracker::GetInstance()->CreatePool();
    }
    return sPlayerPools[slot];
}

Handle<AppRoot> GetPlayerRoot(bool create, int32_t slot)
{
    int32_t pool = GetPlayerPool(slot);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    // The pool test turns away the -1 of a bad slot, so nothing is built for it.
    if (!root.Valid() && create && pool > 0) {
        root = BuildRoot(pool, [pool](const Handle<AppRoot>& built) {
            // The host opens the game data package in the asset storage.
            ObjectTracker* tracker = ObjectTracker::GetInstance();
            Handle<StorageInterface> assets(tracker->CreateObject<PackageStorage>(pool));
            Handle<StorageInterface> saves(tracker->CreateObject<GenericStorage>(pool));
            built->SetupForPlayer(assets, saves);
        });
    }
    return root;
}

Handle<AppRoot> GetEditorPlayerRoot(bool create, int32_t slot)
{
    int32_t pool = GetPlayerPool(slot);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    // Asking for a play root does not create an editor; without one, the result is whatever the
    // registry holds for the slot. GetPlayerRoot uses the same pools, so a root built by either
    // function is returned by both.
    Handle<AppRoot> editor = GetEditorRoot(false);
    if (!root.Valid() && create && pool > 0 && editor.Valid()) {
        root = BuildRoot(pool, [&editor](const Handle<AppRoot>& built) { built->SetupForPlayerInEditor(editor); });
    }
    return root;
}

void PushCurrentPool(int32_t pool)
{
    sCurrentPoolStack.push_back(pool);
}

void PopCurrentPool()
{
    // A pop without a push is ignored.
    if (!sCurrentPoolStack.empty()) {
        sCurrentPoolStack.pop_back();
    }
}

Handle<AppRoot> GetAppRoot()
{
    // A pushed pool decides alone, even if it has no root and the result is null. After pushing 3
    // and then 5 the answer is root 5, and after one pop root 3.
    if (!sCurrentPoolStack.empty()) {
        return AppRoot::GetInstance(sCurrentPoolStack.back());
    }
    Handle<AppRoot> editor = GetEditorRoot(true);
    Handle<AppRoot> player = AppRoot::GetInstance(GetPlayerPool(0));
    // With nothing pushed, the play root of slot 0 comes before the editor, so code that names no
    // pool reaches the running game.
    return player.Valid() ? player : editor;
}

} // namespace KS
