#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetPathGuard.h"
#include "assets/FileType.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"
#include "core/ObjectTracker.h"

namespace KS {

class AssetImportSettings;
class JobManager;
class StorageInterface;

// The assets of one root by project-relative path. Converts between relative
// and absolute paths, resolves "__Internal/" paths to the engine's built-in
// assets, lends a play-mode root the editor's sharable assets through the
// fallback database, and loads assets at once or through loader, decoder and
// notification jobs.
//
// Threads: lookups, registration, renames and blocking loads may come from any
// thread (a flipbook encoder registers and renames from a worker); the map,
// the remaps, the storage and the fallback are guarded by the registry mutex.
// The pending loads, the queued-load counter and the loaders have their own
// mutex. The root folder and the internal directory are set before loading.
//
// Game data names files here, so every read, write and existence test of a
// path outside the project folder and the internal directory is refused and
// reported; the editor trusts a file its user picked with TrustExternalPath.
class AssetDatabase : public Object {
public:
    class LoaderJob;
    class DecoderJob;
    class NotificationJob;

    ~AssetDatabase() override;
    void Init() override;
    // Aborts the loaders, gives up queued loads and releases everything held.
    void Shutdown() override;

    // Absolute path of the project folder with its trailing separator; empty
    // until a project is loaded. Set on the main thread before loads start.
    std::string mRootFolder;

    // Paths -------------------------------------------------------------------

    // "__Internal/x" -> internal directory + "x"; absolute paths unchanged;
    // otherwise the root folder in front unless already there. Null is "".
    std::string ConvertToAbsolutePath(const char* path) const;
    // Removes a leading root folder; nothing else changes. Null is "".
    std::string ConvertToRelativePath(const char* path) const;
    // The first character is '/' or the second ':'.
    static bool IsAbsolutePath(const char* path);
    static bool IsInternalPath(const char* path);
    // Process-wide; with its trailing separator.
    static void SetInternalAssetDirectory(const char* directory);
    static std::string GetInternalAssetDirectory();

    void SetStorage(const Handle<StorageInterface>& storage);
    Handle<StorageInterface> GetStorage() const;
    void SetFallbackDatabase(const Handle<AssetDatabase>& fallback);
    Handle<AssetDatabase> GetFallbackDatabase() const;

    // Blocking loads read the replacement of a remapped path.
    void RemapFilePath(const char* source, const char* replacement);
    void RemovePathRemapping(const char* source);
    void ClearAllPathRemapping();
    // The replacement for an exact (case-sensitive) source, else the path itself.
    std::string GetRemappedPath(const char* path) const;

    // A file the editor's user picked outside the project may then be read and written.
    void TrustExternalPath(const char* path);
    // Whether the file the path names may be used; reports nothing.
    bool IsPathPermitted(const char* path) const;

    // Registry ----------------------------------------------------------------

    // Registers under ConvertToRelativePath(path), replacing any other asset there.
    void AddAsset(const Handle<Asset>& asset, const char* path);
    // Registered here, else a sharable asset of the fallback; never loads.
    Handle<Asset> GetAsset(const char* path) const;
    // Asks the storage; registered assets are not consulted.
    bool AssetExists(const char* path) const;
    // Appends every registered asset in key order.
    void GetAllAssets(std::vector<Handle<Asset>>& assets) const;
    // Moves the asset to the key of newPath (displacing what was there); the file is not touched.
    void RenameAsset(const Handle<Asset>& asset, const char* newPath);
    // Discards the content; the asset stays registered.
    void ReleaseAsset(const Handle<Asset>& asset);
    // Discards and unregisters every asset nothing but this database holds.
    void FlushAssets();
    // After a file changed: reloads a loaded asset at once (or fails it when the
    // file is gone) and announces the change, loaded or not.
    void RefreshAsset(const char* path);
    // Writes the asset to its own path (the root folder in front when relative).
    bool SaveAsset(const Handle<Asset>& asset);
    // Writes to the path unchanged through the given storage, else this database's.
    // Engine callers only (export, save games): the path is not confined.
    bool WriteAssetToDisk(const Handle<Asset>& asset, const char* path, bool forExport,
                          const Handle<StorageInterface>& storage);
    // The project's settings for the file; null when the root has no project.
    Handle<AssetImportSettings> GetImportSettings(const char* path) const;

    // Typed access: never a handle of the wrong class (T or a subclass of T).
    template <typename T>
    Handle<T> GetAsset(const char* path) const
    {
        return AsKind<T>(GetAsset(path));
    }
    // The registered asset, else a new empty T registered under path; never loads.
    template <typename T>
    Handle<T> GetOrCreateAsset(const char* path)
    {
        if (!IsAssetPath(path)) {
            return Handle<T>();
        }
        Handle<Asset> found = GetAsset(path);
        if (!found.Valid()) {
            found = RegisterCreated(Handle<Asset>(ObjectTracker::GetInstance()->CreateObject<T>(GetPool())), path);
        }
        return AsKind<T>(found);
    }
    template <typename T>
    Handle<T> CreateAsset(const char* path)
    {
        return GetOrCreateAsset<T>(path);
    }
    // The asset usable here (own pool or sharable), else a new T; its load is started.
    template <typename T>
    Handle<T> LoadAsset(const char* path, bool blocking)
    {
        if (!IsAssetPath(path)) {
            return Handle<T>();
        }
        Handle<Asset> found = GetAsset(path);
        if (!IsUsableHere(found)) {
            found = RegisterCreated(Handle<Asset>(ObjectTracker::GetInstance()->CreateObject<T>(GetPool())), path);
        }
        LoadAssetData(found, blocking);
        return AsKind<T>(found);
    }

    // Loading -----------------------------------------------------------------

    void LoadAsset(const Handle<Asset>& asset, bool blocking) { LoadAssetData(asset, blocking); }
    // Nothing for a loaded asset. Blocking (or synchronous): reads the remapped
    // path and decodes now, sending no event. Otherwise queues it once.
    void LoadAssetData(const Handle<Asset>& asset, bool blocking);
    // Queues the asset and starts a loader when none is running; false (nothing
    // queued) when the pool has no job manager.
    bool AddPendingLoad(const Handle<Asset>& asset);
    // Removes and returns the pending asset with the lowest unique id.
    Handle<Asset> GetNextPendingLoad();
    // Queues an AssetChangedEvent with the root's event manager.
    void NotifyAssetChanged(const Handle<Asset>& asset);
    // Loads that found no file, could not read it or were refused its path,
    // since the database was made: what a host reports as assets that did not load.
    int32_t GetFailedReadCount() const { return mFailedReads.load(std::memory_order_acquire); }
    // A decode is queued or running, or a loader is active.
    bool LoadingInProgress() const;
    // 0..1 over the loads queued since nothing was last outstanding; 1 when idle.
    float GetLoadingPercentComplete();

    void SetSynchronous(bool synchronous) { mSynchronous.store(synchronous, std::memory_order_release); }
    bool IsSynchronous() const { return mSynchronous.load(std::memory_order_acquire); }

    // For the loading jobs ----------------------------------------------------

    // Under the mutex: sets finished when nothing is pending, so a new entry is
    // either seen by the loader or starts another one.
    bool FinishIfNothingPending(std::atomic<bool>& finished);
    // Empties the pending loads and clears their flags: nothing will take them.
    void AbandonPendingLoads();
    // Once the job manager's workers stopped: each loader left unfinished gives
    // up here its read and the pending loads, so none keeps this database alive.
    void AbandonStoppedLoaders();
    // Decodes count from the moment a loader queues them, so progress never
    // reads complete while a read's bytes still wait for a decoder.
    void CountQueuedDecode() { mDecodesInProgress.fetch_add(1, std::memory_order_acq_rel); }
    void CountFailedRead() { mFailedReads.fetch_add(1, std::memory_order_acq_rel); }
    void CountFinishedDecode() { mDecodesInProgress.fetch_sub(1, std::memory_order_acq_rel); }
    Handle<JobManager> GetJobManager() const;
    // Applies the settings and decodes under the asset's decode mutex; frees
    // whatever bytes the asset did not take.
    static void DecodeAsset(const Handle<Asset>& asset, ByteBuffer bytes, const Handle<AssetImportSettings>& settings);
    // IsPathPermitted for an absolute path, reporting a refusal as a designer error.
    bool PermitPath(const std::string& absolutePath, const char* shownPath) const;
    // Writes a line ("** " included) to the designer debug log, from any thread.
    void ReportToDesigner(const std::string& line) const;

private:
    using AssetMap = std::map<std::string, Handle<Asset>>;

    template <typename T>
    static Handle<T> AsKind(const Handle<Asset>& asset)
    {
        T* typed = asset.Valid() ? dynamic_cast<T*>(asset.Get()) : nullptr;
        return typed != nullptr ? Handle<T>(typed) : Handle<T>();
    }
    // Not null and not a "list:" or "text:" reference; logs a null path.
    static bool IsAssetPath(const char* path);
    bool IsUsableHere(const Handle<Asset>& asset) const;
    // Registers a freshly created asset unless another thread registered a
    // usable one first; returns the registered asset.
    Handle<Asset> RegisterCreated(const Handle<Asset>& created, const char* path);
    // Under the registry mutex: moves out the entry keyed by the asset's path,
    // or, when that key holds another asset, every entry holding this one.
    void TakeEntriesOf(const Handle<Asset>& asset, std::vector<Handle<Asset>>& taken);
    void BlockingLoad(const Handle<Asset>& asset);
    // Takes a queued, not yet read asset off the pending loads.
    void CancelPendingLoad(const Handle<Asset>& asset);
    // Under mMutex: the first loader that is done and inactive.
    Handle<LoaderJob> FindNextLoader() const;

    AssetMap mAssets;                                  // guarded by mRegistryMutex
    std::map<std::string, std::string> mPathRemaps;    // guarded by mRegistryMutex
    Handle<StorageInterface> mStorage;                 // guarded by mRegistryMutex
    Handle<AssetDatabase> mFallbackDatabase;           // guarded by mRegistryMutex
    mutable ObjectMutex mRegistryMutex;                // never held while calling into an asset
    AssetPathGuard mPathGuard;

    std::set<Handle<Asset>> mPendingLoads;             // by unique id; guarded by mMutex
    std::vector<Handle<LoaderJob>> mLoaders;           // creation order, reused; guarded by mMutex
    int32_t mTotalQueued = 0;                          // since last idle; guarded by mMutex
    mutable ObjectMutex mMutex;
    std::atomic<int32_t> mDecodesInProgress{0};
    std::atomic<int32_t> mFailedReads{0};  // see GetFailedReadCount
    std::atomic<bool> mSynchronous{false};
};

// Through the pool's database: the asset of the class registered for the type
// (AssetKindRegistry), created when missing; null for a type without a class.
Handle<Asset> GetOrCreateAssetByType(const char* path, FileType::FileType type, int32_t pool);

} // namespace KS
