#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "core/Handle.h"
#include "core/ObjectMutex.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

class StorageInterface;
class TextDatabase;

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

    // The root's manager of class T; null when it has none.
    template <typename T>
    Handle<T> Get() const
    {
        return HandleCast<T>(mServices[ServiceSlot<T>()]);
    }
    template <typename T>
    void Set(const Handle<T>& manager)
    {
        mServices[ServiceSlot<T>()] = manager;
        ++sChanges;
    }
    template <typename T>
    void Release()
    {
        mServices[ServiceSlot<T>()].Clear();
        ++sChanges;
    }
    // Grows whenever a root is registered or let go or a service is set or
    // released: what was looked up through the roots holds while it stands still.
    static uint64_t Changes() { return sChanges.load(std::memory_order_acquire); }
    // The manager in a slot of RootServiceList; null for a slot outside it.
    Handle<Object> GetService(size_t slot) const
    {
        return slot < RootServiceList::kCount ? mServices[slot] : Handle<Object>();
    }

    Handle<StorageInterface> GetStorage() const { return mAssetStorage; }
    void SetStorage(const Handle<StorageInterface>& storage) { mAssetStorage = storage; }
    Handle<StorageInterface> GetSaveGameStorage() const { return mSaveGameStorage; }
    void SetSaveGameStorage(const Handle<StorageInterface>& storage) { mSaveGameStorage = storage; }
    // The current text database of the text database manager, loaded on first
    // use; null when the root has no manager.
    Handle<TextDatabase> GetTextDatabase() const;

    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    // 1 in the editor root: play-mode instance 0 uses a socket transport.
    int32_t GetPlayerTransportMode() const { return mPlayerTransportMode; }
    void SetPlayerTransportMode(int32_t mode) { mPlayerTransportMode = mode; }

private:
    static inline std::atomic<uint64_t> sChanges{1};
    int32_t mMode = kModeNone;
    int32_t mPlayerTransportMode = 0;
    Handle<StorageInterface> mAssetStorage;
    Handle<StorageInterface> mSaveGameStorage;
    Handle<Object> mServices[RootServiceList::kCount];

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
