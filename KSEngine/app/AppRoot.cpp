/*
 * Keeps at most one live root per object pool in a locked registry and fills each root with
 * services for its role: editor, standalone player, or play session inside the editor. Init enters
 * a root in the registry, one of the Setup methods then creates its services in order, and
 * Shutdown takes the linked ones apart again. The free functions at the end map player slots to
 * pools, build roots on demand and choose the current root, which a stack of pools can override.
 * Registry changes also raise the change counter, so cached lookups know when to look again.
 */
#include "app/AppRoot.h"

#include <vector>

#include "actions/ActionMonitor.h"
#include "project/AchievementManager.h"
#include "assets/AssetDatabase.h"
#include "project/Project.h"
#include "project/SaveGameManager.h"
#include "components/PhysicsManager.h"
#include "components/ScreenEffects.h"
#include "input/CameraManager.h"
#include "core/DebugManager.h"
#include "input/Device.h"
#include "core/EventManager.h"
#include "input/FocusManager.h"
#include "core/GenericStorage.h"
#include "input/InputManager.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/PackageStorage.h"
#include "core/RootProvider.h"
#include "app/RegisterTypes.h"
#include "core/Platform.h"
#include "audio/SoundManager.h"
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

// Valid slots are 0 to 3. Slot 0 is the one GetAppRoot falls back to; the frame loop reaches the
// others by pushing their pools.
constexpr int32_t kPlayerSlotCount = 4;
int32_t sPlayerPools[kPlayerSlotCount] = {0, 0, 0, 0};  // 0: not created yet
// The innermost override is at the back. While the stack is empty, GetAppRoot chooses between slot
// 0 and the editor.
std::vector<int32_t> sCurrentPoolStack;

// The roots' answers to RootServices, which every floor below asks.
class AppRootProvider final : public RootProvider {
public:
    // A plain lookup: a pool without a root gives null, and nothing is built.
    Handle<Object> FindRoot(int32_t pool) const override { return AppRoot::GetInstance(pool); }
    Handle<Object> FindCurrentRoot() const override { return GetAppRoot(); }
    uint64_t GetChanges() const override { return AppRoot::Changes(); }
    Handle<Object> GetService(const Object& root, size_t slot) const override
    {
        // A slot past the service list gives null, as does one whose service was not set or was
        // released.
        return Of(root).GetService(slot);
    }
    bool IsEditor(const Object& root) const override { return Of(root).GetMode() == AppRoot::kModeEditor; }
    bool IsPlayer(const Object& root) const override { return Of(root).GetMode() == AppRoot::kModePlayer; }
    int32_t GetTransportMode(const Object& root) const override { return Of(root).GetPlayerTransportMode(); }

private:
    // Every root it is asked about is one it found.
    static const AppRoot& Of(const Object& root) { return static_cast<const AppRoot&>(root); }
};

const AppRootProvider sProvider;
// Installed before main, ahead of the first root: RootServices::Current()
// builds the editor root on first use, as GetAppRoot does.
const bool sProviderInstalled = (RootServices::InstallProvider(&sProvider), true);

// The root is created first and set up afterwards, so the setup can use the finished object and
// its pool number. The returned handle is the same one the setup worked on.
template <typename T>
Handle<AppRoot> BuildRoot(int32_t pool, T setup)
{
    Handle<AppRoot> root(ObjectTracker::GetInstance()->CreateObject<AppRoot>(pool));
    setup(root);
    return root;
}

} // namespace

// Created on first use and never deleted, so the lock still exists for roots that are looked up or
// let go while static objects are being destroyed.
ObjectMutex& AppRoot::RegistryMutex()
{
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

// Callers hold RegistryMutex for as long as they use the returned map. A key can be present with a
// null handle, because DeleteInstance empties an entry without erasing it; so code walking the map
// tests each handle.
std::map<int32_t, Handle<AppRoot>>& AppRoot::Registry()
{
    static std::map<int32_t, Handle<AppRoot>>* sInstances = new std::map<int32_t, Handle<AppRoot>>();
    return *sInstances;
}

// An unknown pool and an emptied entry both give null. The handle is copied out under the lock, so
// the root stays alive for the caller even if another thread deletes the instance right after.
Handle<AppRoot> AppRoot::GetInstance(int32_t pool, bool create)
{
    (void)create;
    ScopedObjectMutex lock(RegistryMutex());
    auto& instances = Registry();
    auto found = instances.find(pool);
    if (found == instances.end()) {
        return Handle<AppRoot>();
    }
    return found->second;
}

// Takes the root out of the registry first, so new lookups of the pool give null, and only then
// stops its workers. A second call for the same pool finds a null entry and has no root to stop.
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
        // Assigned explicitly so that the entry is null whatever the move left behind.
        found->second = Handle<AppRoot>();
        ++sChanges;
    }
    StopOwnedWorkers(released);
}

// Ownership is read from the pool numbers. The editor root in pool 0 has a job manager created in
// pool 0, so its workers stop. A play-mode root in pool 5, say, holds that same manager; 0 differs
// from 5, so the method returns and the editor's workers carry on.
void AppRoot::StopOwnedWorkers(const Handle<AppRoot>& root)
{
    if (!root.Valid() || !root->Get<JobManager>().Valid() || root->Get<JobManager>()->GetPool() != root->GetPool()) {
        return;
    }
    // The workers must have stopped before the databases are told to give up their loaders, or a
    // loader could still be running.
    root->Get<JobManager>()->Shutdown();
    // Every root on this manager, play-mode roots included: a loader left
    // mid-run would keep its database alive for good.
    std::vector<Handle<AssetDatabase>> databases;
    {
        // The lock covers only the gathering of handles. The databases are called after it is
        // released, so their work does not run under the registry lock.
        ScopedObjectMutex lock(RegistryMutex());
        for (const auto& [pool, each] : Registry()) {
            if (each.Valid() && each->Get<JobManager>().Equal(root->Get<JobManager>()) && each->Get<AssetDatabase>().Valid()) {
                databases.push_back(each->Get<AssetDatabase>());
            }
        }
    }
    // Both callers have already taken this root out of the registry, so the loop above cannot find
    // it and its own database is added here.
    if (root->Get<AssetDatabase>().Valid()) {
        databases.push_back(root->Get<AssetDatabase>());
    }
    for (const Handle<AssetDatabase>& database : databases) {
        database->AbandonStoppedLoaders();
    }
}

// False for a pool that never had a root and for one whose root was deleted.
bool AppRoot::IsInstanceValid(int32_t pool)
{
    return GetInstance(pool).Valid();
}

// Registers this root under its pool and replaces any earlier one. The earlier root is held in a
// local handle until the end, so it is not destroyed under the lock. Registration comes before the
// services exist, so a lookup at this stage finds a root whose services are still null.
void AppRoot::Init()
{
    Handle<AppRoot> previous;
    {
        ScopedObjectMutex lock(RegistryMutex());
        Handle<AppRoot>& entry = Registry()[GetPool()];
        previous = std::move(entry);
        entry = Handle<AppRoot>(this);
        ++sChanges;
    }
    // With no earlier root the handle is null and this returns at once.
    StopOwnedWorkers(previous);
    SetMode(kModeNone);
    SetPlayerTransportMode(0);
    Release<Transport>();
    RegisterTypes();
}

// Creates the services that the editor and the standalone player have in common. The caller sets
// the mode and both storages first, because the asset database and save game manager are given
// them here. Play mode inside the editor has its own list, since it copies or borrows several of
// these.
void AppRoot::SharedSetup()
{
    Set<Project>(Create<Project>());
    Set<TimeManager>(Create<TimeManager>());
    Set<Device>(Create<Device>());
    // Before the camera, whose Init pans to the viewport centre.
    Get<Project>()->SyncViewportToDevice();
    Set<SceneManager>(Create<SceneManager>());
    Set<AssetDatabase>(Create<AssetDatabase>());
    Get<AssetDatabase>()->SetStorage(GetStorage());
    Set<RenderContext>(Create<RenderContext>());
    Set<InputManager>(Create<InputManager>());
    Set<TextDatabaseManager>(Create<TextDatabaseManager>());
    Set<JobManager>(Create<JobManager>());
    Set<ScreenEffects>(Create<ScreenEffects>());
    Set<CameraManager>(Create<CameraManager>());
    Set<EventManager>(Create<EventManager>());
    Set<NetworkManager>(Create<NetworkManager>());
    Set<AchievementManager>(Create<AchievementManager>());
    Set<SaveGameManager>(Create<SaveGameManager>());
    Get<SaveGameManager>()->SetStorage(GetSaveGameStorage());
    Set<ActionMonitor>(Create<ActionMonitor>());
    Set<NetworkSync>(Create<NetworkSync>());
}

// One storage object serves both assets and saved games. It has to be set before SharedSetup,
// which passes it on.
void AppRoot::SetupForEditor()
{
    SetMode(kModeEditor);
    Handle<GenericStorage> storage = Create<GenericStorage>();
    SetStorage(storage);
    SetSaveGameStorage(storage);
    SharedSetup();
    Set<SelectionManager>(Create<SelectionManager>());
    Set<Editor>(Create<Editor>());
    // Needs the input manager from SharedSetup and the editor just created. Shutdown undoes this
    // subscription.
    Get<InputManager>()->Subscribe(Get<Editor>());
    Set<UndoManager>(Create<UndoManager>());
    Set<AccountManager>(Create<AccountManager>());
    Set<ExternalDeploymentManager>(Create<ExternalDeploymentManager>());
    Set<Platform>(Create<Platform>());
    Set<PackageBuilder>(Create<PackageBuilder>());
    Set<AnalyticsManager>(Create<AnalyticsManager>());
    Set<DebugManager>(Create<DebugManager>());
    Get<DebugManager>()->SetEditor(Get<Editor>());
}

// Assets and saved games may use separate storages here. The session manager is created after
// SharedSetup made the network sync, so the two are linked afterwards.
void AppRoot::SetupForPlayer(const Handle<StorageInterface>& assetStorage,
                             const Handle<StorageInterface>& saveGameStorage)
{
    SetMode(kModePlayer);
    SetStorage(assetStorage);
    SetSaveGameStorage(saveGameStorage);
    SharedSetup();
    Set<SoundManager>(Create<SoundManager>());
    Set<Platform>(Create<Platform>());
    Set<FocusManager>(Create<FocusManager>());
    Set<PhysicsManager>(Create<PhysicsManager>());
    Set<SessionManager>(Create<SessionManager>());
    Get<NetworkSync>()->SetSessionManager(Get<SessionManager>());
    Set<ActionRPCManager>(Create<ActionRPCManager>());
    Get<ActionRPCManager>()->SetSessionManager(Get<SessionManager>());
}

// Builds a game root next to a living editor root. The project, input manager, achievements and
// debug settings are duplicated, the network and job managers are shared, and the rest is created
// in this root's own pool. Without a valid editor root and project it logs and returns, leaving
// this root registered but with mode none and no services.
void AppRoot::SetupForPlayerInEditor(const Handle<AppRoot>& editorRoot)
{
    if (!editorRoot.Valid() || !editorRoot->Get<Project>().Valid()) {
        KS_ERROR("Play-mode root %d not set up: no editor root", GetPool());
        return;
    }
    SetMode(kModePlayer);
    Set<Project>(editorRoot->Get<Project>()->Duplicate(GetPool()));
    SetStorage(editorRoot->GetStorage());
    // The editor root uses one storage for assets and saves, so its asset storage serves for both
    // here too.
    SetSaveGameStorage(editorRoot->GetStorage());
    Set<SoundManager>(Create<SoundManager>());
    Set<NetworkManager>(editorRoot->Get<NetworkManager>());
    Set<TimeManager>(Create<TimeManager>());
    Set<Device>(Create<Device>());
    Get<Project>()->SyncViewportToDevice();
    if (editorRoot->Get<Device>().Valid()) {
        Get<Device>()->SetWindowSize(editorRoot->Get<Device>()->GetWindowSize());
    }
    Set<AssetDatabase>(Create<AssetDatabase>());
    // What the game does not have itself it borrows from the editor, if sharable.
    if (editorRoot->Get<AssetDatabase>().Valid()) {
        Get<AssetDatabase>()->SetFallbackDatabase(editorRoot->Get<AssetDatabase>());
        Get<AssetDatabase>()->mRootFolder = editorRoot->Get<AssetDatabase>()->mRootFolder;
    }
    Get<AssetDatabase>()->SetStorage(GetStorage());
    Set<RenderContext>(Create<RenderContext>());
    Set<CameraManager>(Create<CameraManager>());
    Set<TextDatabaseManager>(Create<TextDatabaseManager>());
    Set<SceneManager>(Create<SceneManager>());
    Set<ActionMonitor>(Create<ActionMonitor>());
    // The game starts with the editor's virtual buttons and axes, and no live input.
    Set<InputManager>(editorRoot->Get<InputManager>().Valid() ? editorRoot->Get<InputManager>()->Duplicate(GetPool())
                                                      : Create<InputManager>());
    // Shared, not copied: its pool remains the editor's, which is how StopOwnedWorkers knows to
    // leave it running when this root goes.
    Set<JobManager>(editorRoot->Get<JobManager>());
    Set<ScreenEffects>(Create<ScreenEffects>());
    Set<EventManager>(Create<EventManager>());
    Set<Platform>(Create<Platform>());
    Set<AchievementManager>(Create<AchievementManager>());
    Get<AchievementManager>()->Duplicate(editorRoot->Get<AchievementManager>());
    Set<SelectionManager>(Create<SelectionManager>());
    // A play session's own: the slots it read or wrote are forgotten when it ends.
    Set<SaveGameManager>(Create<SaveGameManager>());
    Get<SaveGameManager>()->SetStorage(GetSaveGameStorage());
    if (editorRoot->Get<SaveGameManager>().Valid()) {
        Get<SaveGameManager>()->SetSaveGamePath(editorRoot->Get<SaveGameManager>()->GetSaveGamePath().c_str());
    }
    Set<FocusManager>(Create<FocusManager>());
    Set<DebugManager>(Create<DebugManager>());
    Get<DebugManager>()->Duplicate(editorRoot->Get<DebugManager>());
    Set<PhysicsManager>(Create<PhysicsManager>());
    Set<SessionManager>(Create<SessionManager>());

    // Only instance 0 may join players on the network; the others talk in-process.
    bool socket = GetPool() == GetPlayerPool(0) && editorRoot->GetPlayerTransportMode() == 1;
    // With the editor's transport mode at 1, slot 0 gets the socket and slots 1 to 3 get loopback.
    // With mode 0, all four use loopback.
    if (socket) {
        Set<Transport>(Create<SocketTransport>());
    } else {
        Set<Transport>(Create<LoopbackTransport>());
    }
    // A failed start is only logged. The transport stays in place and the setup goes on.
    if (!Get<Transport>()->Initialize()) {
        KS_ERROR("Play-mode root %d: the session transport did not start", GetPool());
    }
    // The session manager is passed a plain pointer, while the root's service slot holds the
    // owning handle. That is why Shutdown clears this pointer before releasing the transport.
    Get<SessionManager>()->SetTransport(Get<Transport>().Get());

    Set<NetworkSync>(Create<NetworkSync>());
    Get<NetworkSync>()->PopulateFrom(editorRoot->Get<NetworkSync>());
    Get<NetworkSync>()->SetSessionManager(Get<SessionManager>());
    Set<ActionRPCManager>(Create<ActionRPCManager>());
    Get<ActionRPCManager>()->SetSessionManager(Get<SessionManager>());

    // Needs both this root's project copy and its own time manager, which are in place by now.
    Get<Project>()->SyncClocksToTimeManager();
    Get<CameraManager>()->ResetPan();
    Get<CameraManager>()->ResetZoom();
}

// Takes the services apart in dependency order. Each step tests for a missing service, so a root
// whose setup stopped early can pass through here too.
void AppRoot::Shutdown()
{
    // The session lets go of the transport before the transport goes.
    if (Get<SessionManager>().Valid()) {
        Get<SessionManager>()->Shutdown();
        Get<SessionManager>()->SetTransport(nullptr);
    }
    if (Get<Transport>().Valid()) {
        Get<Transport>()->Shutdown();
        Release<Transport>();
    }
    // Drops only this root's handle. In a play-mode root the manager belongs to the editor and
    // lives on there.
    Release<JobManager>();
    Release<SceneManager>();
    Release<SelectionManager>();
    Release<AssetDatabase>();
    Release<EventManager>();
    // A player root has no editor, and the null handle unsubscribes nothing.
    if (Get<InputManager>().Valid()) {
        Get<InputManager>()->Unsubscribe(Get<Editor>());
    }
    // Comes after the unsubscribe, which still reads the editor from its slot.
    Release<Editor>();
}

Handle<TextDatabase> AppRoot::GetTextDatabase() const
{
    return Get<TextDatabaseManager>().Valid() ? Get<TextDatabaseManager>()->GetCurrentTextDatabase() : Handle<TextDatabase>();
}

// Pool 0 is the editor's. With create false this only looks, so callers can ask whether an editor
// exists without starting one.
Handle<AppRoot> GetEditorRoot(bool create)
{
    Handle<AppRoot> root = AppRoot::GetInstance(0);
    if (!root.Valid() && create) {
        root = BuildRoot(0, [](const Handle<AppRoot>& built) { built->SetupForEditor(); });
    }
    return root;
}

// Creates the slot's pool on first request and returns the same number from then on, so a later
// play session in that slot reuses the pool. Slot 4 is out of range: it is logged and gives -1,
// which the callers below reject with their test for a pool above 0.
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

// A root already in the slot's pool is returned as it is, even if it was set up for play inside
// the editor, because both kinds share the same pools.
Handle<AppRoot> GetPlayerRoot(bool create, int32_t slot)
{
    int32_t pool = GetPlayerPool(slot);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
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

// Never builds the editor root itself: without one, create has no effect and an empty slot gives
// null.
Handle<AppRoot> GetEditorPlayerRoot(bool create, int32_t slot)
{
    int32_t pool = GetPlayerPool(slot);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<AppRoot> editor = GetEditorRoot(false);
    if (!root.Valid() && create && pool > 0 && editor.Valid()) {
        root = BuildRoot(pool, [&editor](const Handle<AppRoot>& built) { built->SetupForPlayerInEditor(editor); });
    }
    return root;
}

// Makes the pool's root current until the matching PopCurrentPool. Calls nest, and each push needs
// its own pop.
void PushCurrentPool(int32_t pool)
{
    sCurrentPoolStack.push_back(pool);
}

// Does nothing on an empty stack.
void PopCurrentPool()
{
    if (!sCurrentPoolStack.empty()) {
        sCurrentPoolStack.pop_back();
    }
}

// A pushed pool wins even when it has no root; the result is then null, with no fallback. With an
// empty stack, slot 0's root is current if there is one, otherwise the editor's.
Handle<AppRoot> GetAppRoot()
{
    if (!sCurrentPoolStack.empty()) {
        return AppRoot::GetInstance(sCurrentPoolStack.back());
    }
    Handle<AppRoot> editor = GetEditorRoot(true);
    Handle<AppRoot> player = AppRoot::GetInstance(GetPlayerPool(0));
    return player.Valid() ? player : editor;
}

} // namespace KS
