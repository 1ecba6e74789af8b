/*
 * Maps project-relative paths to shared asset objects and brings their bytes in from storage. A
 * load request either joins the pending set, which background loaders drain, or goes through
 * BlockingLoad, which ends in DecodeAsset under the asset's decode mutex. mRegistryMutex guards
 * the asset map, the remappings, the storage and the fallback; mMutex guards the pending set, the
 * loaders and the queue total. Handles that may be last references are moved out under a lock and
 * released after it, since an asset's teardown may call back in.
 */
#include "assets/AssetDatabase.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "assets/AddressablePrefix.h"
#include "assets/AssetChangedEvent.h"
#include "assets/AssetDatabaseLoaderJob.h"
#include "assets/AssetImportSettings.h"
#include "assets/ImportSettingsSource.h"
#include "assets/AssetKindRegistry.h"
#include "assets/DesignerErrorJob.h"
#include "core/RootServices.h"
#include "core/DebugManager.h"
#include "core/EngineUtilities.h"
#include "core/EventManager.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/SceneSwitchSubscribers.h"
#include "core/StorageInterface.h"

namespace KS {

namespace {

constexpr char kInternalPrefix[] = "__Internal/";
// sizeof counts the terminating zero, so 1 is taken off, which leaves 11.
constexpr size_t kInternalPrefixLength = sizeof(kInternalPrefix) - 1;

// Allocated once and never freed, so the mutex stays usable by code that still runs during static
// destruction.
ObjectMutex& InternalDirectoryMutex()
{
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

// Callers hold InternalDirectoryMutex for as long as they use the reference.
std::string& InternalDirectory()
{
    static std::string* sInternalAssetDirectoryPath = new std::string();
    return *sInternalAssetDirectoryPath;
}

// The replaced handle is released after the unlock: it may be the last reference.
template <typename T>
void StoreGuarded(ObjectMutex& mutex, Handle<T>& field, const Handle<T>& value)
{
    // Locals are destroyed in reverse order, so this has to stay declared above the lock.
    Handle<T> previous;
    ScopedObjectMutex lock(mutex);
    previous = std::move(field);
    field = value;
}

// Returns a copy made under the lock, so the caller's handle stays good after a later
// StoreGuarded.
template <typename T>
Handle<T> ReadGuarded(ObjectMutex& mutex, const Handle<T>& field)
{
    ScopedObjectMutex lock(mutex);
    return field;
}

} // namespace

AssetDatabase::~AssetDatabase() = default;

// Subscribes FlushAssets to scene switches and zeroes the counters that the loading progress is
// worked out from.
void AssetDatabase::Init()
{
    SceneSwitchSubscribers::Instance().SubscribeRootManager<AssetDatabase, &AssetDatabase::FlushAssets>(
        SceneSwitchSubscribers::kAssets);
    mDecodesInProgress.store(0);
    mSynchronous.store(false);
    ScopedObjectMutex lock(mMutex);
    mTotalQueued = 0;
}

void AssetDatabase::Shutdown()
{
    std::vector<Handle<LoaderJob>> loaders;
    {
        // Swapped out so the loaders are aborted without mMutex held, which GetNextPendingLoad and
        // FinishIfNothingPending also take.
        ScopedObjectMutex lock(mMutex);
        loaders.swap(mLoaders);
    }
    for (Handle<LoaderJob>& loader : loaders) {
        loader->SetAborted(true);
    }
    AbandonPendingLoads();
    // Released outside the mutex: an asset's Shutdown may come back here.
    AssetMap assets;
    Handle<StorageInterface> storage;
    Handle<AssetDatabase> fallback;
    {
        ScopedObjectMutex lock(mRegistryMutex);
        assets.swap(mAssets);
        mPathRemaps.clear();
        storage = std::move(mStorage);
        fallback = std::move(mFallbackDatabase);
    }
}

// Paths -----------------------------------------------------------------------

std::string AssetDatabase::ConvertToAbsolutePath(const char* path) const
{
    std::string text = path != nullptr ? path : "";
    // Without a folder of its own (a standalone game) an internal asset is read
    // from the storage under its own name, as the game's package holds it.
    if (IsInternalPath(text.c_str()) && !GetInternalAssetDirectory().empty()) {
        return GetInternalAssetDirectory() + text.substr(kInternalPrefixLength);
    }
    // A path already under the root is left alone, so converting twice is harmless: with the root
    // "Game/", "a/b.png" becomes "Game/a/b.png" and then stays so.
    if (IsAbsolutePath(text.c_str()) || mRootFolder.empty() || StartsWith(text.c_str(), mRootFolder.c_str())) {
        return text;
    }
    // Joined without adding a separator, so mRootFolder has to end in one.
    return mRootFolder + text;
}

// Gives the registry key for a path: with the root "Game/", "Game/a.png" becomes "a.png", while a
// path outside the root is kept whole. Separators are not converted, so spellings with '\\' and
// '/' are different keys.
std::string AssetDatabase::ConvertToRelativePath(const char* path) const
{
    if (path == nullptr) {
        return std::string();
    }
    std::string text = path;
    if (!mRootFolder.empty() && StartsWith(text.c_str(), mRootFolder.c_str())) {
        text.erase(0, mRootFolder.size());
    }
    return text;
}

// Accepts a leading slash or a drive form such as "C:". The test of path[0] keeps path[1] from
// being read past the end of an empty string.
bool AssetDatabase::IsAbsolutePath(const char* path)
{
    return path != nullptr && (path[0] == '/' || (path[0] != '\0' && path[1] == ':'));
}

bool AssetDatabase::IsInternalPath(const char* path)
{
    return path != nullptr && std::strncmp(path, kInternalPrefix, kInternalPrefixLength) == 0;
}

// The directory is process-wide, not per database. The rest of an internal path is appended to it
// directly, so it has to end in a separator; null or empty makes internal paths resolve like
// ordinary ones.
void AssetDatabase::SetInternalAssetDirectory(const char* directory)
{
    ScopedObjectMutex lock(InternalDirectoryMutex());
    InternalDirectory() = directory != nullptr ? directory : "";
}

std::string AssetDatabase::GetInternalAssetDirectory()
{
    ScopedObjectMutex lock(InternalDirectoryMutex());
    return InternalDirectory();
}

void AssetDatabase::SetStorage(const Handle<StorageInterface>& storage)
{
    StoreGuarded(mRegistryMutex, mStorage, storage);
}

Handle<StorageInterface> AssetDatabase::GetStorage() const
{
    return ReadGuarded(mRegistryMutex, mStorage);
}

void AssetDatabase::SetFallbackDatabase(const Handle<AssetDatabase>& fallback)
{
    StoreGuarded(mRegistryMutex, mFallbackDatabase, fallback);
}

Handle<AssetDatabase> AssetDatabase::GetFallbackDatabase() const
{
    return ReadGuarded(mRegistryMutex, mFallbackDatabase);
}

// Redirects the file that BlockingLoad reads; the registry key stays the same. The source is
// matched exactly against the asset's stored path, so it has to be spelled with '/' separators. A
// second call for the same source replaces the first.
void AssetDatabase::RemapFilePath(const char* source, const char* replacement)
{
    if (source == nullptr || replacement == nullptr) {
        KS_ERROR("RemapFilePath: no source or no replacement");
        return;
    }
    ScopedObjectMutex lock(mRegistryMutex);
    mPathRemaps[source] = replacement;
}

void AssetDatabase::RemovePathRemapping(const char* source)
{
    if (source == nullptr) {
        return;
    }
    ScopedObjectMutex lock(mRegistryMutex);
    mPathRemaps.erase(source);
}

void AssetDatabase::ClearAllPathRemapping()
{
    ScopedObjectMutex lock(mRegistryMutex);
    mPathRemaps.clear();
}

// An unmapped path comes back unchanged and null comes back empty. A single lookup is made, so a
// replacement that is itself remapped is not followed further.
std::string AssetDatabase::GetRemappedPath(const char* path) const
{
    if (path == nullptr) {
        return std::string();
    }
    ScopedObjectMutex lock(mRegistryMutex);
    auto found = mPathRemaps.find(path);
    return found != mPathRemaps.end() ? found->second : std::string(path);
}

void AssetDatabase::TrustExternalPath(const char* path)
{
    if (path == nullptr) {
        return;
    }
    // Recorded in absolute form, the same form in which IsPathPermitted and PermitPath ask the
    // guard.
    mPathGuard.Trust(ConvertToAbsolutePath(path));
}

bool AssetDatabase::IsPathPermitted(const char* path) const
{
    return mPathGuard.IsPermitted(ConvertToAbsolutePath(path), mRootFolder, GetInternalAssetDirectory());
}

// Differs from IsPathPermitted in that a refusal is reported to the designer, under shownPath.
bool AssetDatabase::PermitPath(const std::string& absolutePath, const char* shownPath) const
{
    if (mPathGuard.IsPermitted(absolutePath, mRootFolder, GetInternalAssetDirectory())) {
        return true;
    }
    ReportToDesigner(std::string("** Asset path \"") + shownPath + "\" leads outside the project folder; it is not used.");
    return false;
}

void AssetDatabase::ReportToDesigner(const std::string& line) const
{
    KS_ERROR("%s", line.c_str());
    // Refusals and failed saves happen on worker threads too; the debug log is written on the main thread.
    Handle<JobManager> jobs = GetJobManager();
    if (jobs.Valid()) {
        Handle<DesignerErrorJob> report(ObjectTracker::GetInstance()->CreateObject<DesignerErrorJob>(GetPool()));
        report->Setup(line);
        jobs->RunOnMainThread(report);
    } else {
        // Without a job manager there is no way to the main thread, so the line is written on the
        // calling one.
        DebugManager::ReportDesignerError(GetPool(), "%s", line.c_str());
    }
}

// Registry --------------------------------------------------------------------

bool AssetDatabase::IsAssetPath(const char* path)
{
    if (path == nullptr) {
        KS_ERROR("Asset lookup without a path");
        return false;
    }
    // An addressable string is turned away without a log line, unlike null.
    return !IsAddressableString(path);
}

bool AssetDatabase::IsUsableHere(const Handle<Asset>& asset) const
{
    return asset.Valid() && (asset->GetPool() == GetPool() || asset->SharableAcrossPools());
}

// Registers unconditionally: an asset already under the key is displaced. RegisterCreated is the
// variant that keeps a usable one.
void AssetDatabase::AddAsset(const Handle<Asset>& asset, const char* path)
{
    if (!asset.ValidOrLog("AddAsset", "asset")) {
        return;
    }
    std::string key = ConvertToRelativePath(path);
    // Set before the entry is published, so a lookup on another thread does not get the asset
    // without its path.
    asset->SetPath(key.c_str());
    // Outlives the lock, so losing the last reference here cannot run an asset's Shutdown under
    // mRegistryMutex.
    Handle<Asset> displaced;
    ScopedObjectMutex lock(mRegistryMutex);
    Handle<Asset>& entry = mAssets[key];
    displaced = std::move(entry);
    entry = asset;
}

// Settles a race between threads that create the same asset. The check and the insert share one
// lock, so the first usable entry wins and later callers get it back in place of their own.
// Callers have to go on with the returned handle, not with created.
Handle<Asset> AssetDatabase::RegisterCreated(const Handle<Asset>& created, const char* path)
{
    std::string key = ConvertToRelativePath(path);
    created->SetPath(key.c_str());
    Handle<Asset> displaced;
    ScopedObjectMutex lock(mRegistryMutex);
    Handle<Asset>& entry = mAssets[key];
    if (IsUsableHere(entry)) {
        return entry;
    }
    // Reached when the entry is new and empty, or holds an asset this pool may not use; the latter
    // is replaced.
    displaced = std::move(entry);
    entry = created;
    return created;
}

Handle<Asset> AssetDatabase::GetAsset(const char* path) const
{
    if (!IsAssetPath(path)) {
        return Handle<Asset>();
    }
    std::string key = ConvertToRelativePath(path);
    Handle<AssetDatabase> fallback;
    {
        ScopedObjectMutex lock(mRegistryMutex);
        auto found = mAssets.find(key);
        if (found != mAssets.end()) {
            return found->second;
        }
        // Copied out so the fallback is asked without this mutex held; it locks its own registry,
        // and nesting the two would tie them to one lock order.
        fallback = mFallbackDatabase;
    }
    if (fallback.Valid()) {
        // The path goes in as given, since the fallback strips its own root folder from it.
        Handle<Asset> shared = fallback->GetAsset(path);
        // The fallback may hold kinds that must not cross into this pool; those count as not
        // found.
        if (shared.Valid() && shared->SharableAcrossPools()) {
            return shared;
        }
    }
    return Handle<Asset>();
}

// Asks the storage and not the registry, so a registered asset without a file gives false.
// Remappings are not applied.
bool AssetDatabase::AssetExists(const char* path) const
{
    std::string absolute = ConvertToAbsolutePath(path);
    if (!PermitPath(absolute, path != nullptr ? path : "")) {
        return false;
    }
    Handle<StorageInterface> storage = GetStorage();
    return storage.Valid() && storage->Exists(absolute.c_str());
}

// Appends without clearing the vector. The copied handles keep the assets alive after the unlock.
void AssetDatabase::GetAllAssets(std::vector<Handle<Asset>>& assets) const
{
    ScopedObjectMutex lock(mRegistryMutex);
    for (const auto& [key, asset] : mAssets) {
        assets.push_back(asset);
    }
}

// The caller holds mRegistryMutex. Entries are moved into taken instead of being dropped, so the
// caller can release them after unlocking.
void AssetDatabase::TakeEntriesOf(const Handle<Asset>& asset, std::vector<Handle<Asset>>& taken)
{
    // The key can differ from the path: a path registered with '\\' keeps them in its key.
    auto byPath = mAssets.find(asset->GetPathCopy());
    // The quick case. The identity check matters because another asset may have displaced this one
    // under the same path.
    if (byPath != mAssets.end() && byPath->second.Equal(asset)) {
        taken.push_back(std::move(byPath->second));
        mAssets.erase(byPath);
        return;
    }
    for (auto entry = mAssets.begin(); entry != mAssets.end();) {
        if (entry->second.Equal(asset)) {
            taken.push_back(std::move(entry->second));
            entry = mAssets.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Changes the registration only; no file is moved. An asset already under the new key is
// displaced.
void AssetDatabase::RenameAsset(const Handle<Asset>& asset, const char* newPath)
{
    if (!asset.Valid()) {
        return;
    }
    std::string key = ConvertToRelativePath(newPath);
    std::vector<Handle<Asset>> released;
    ScopedObjectMutex lock(mRegistryMutex);
    TakeEntriesOf(asset, released);
    Handle<Asset>& entry = mAssets[key];
    released.push_back(std::move(entry));
    entry = asset;
    // Set last because TakeEntriesOf searches by the old path, and under the same lock so that no
    // lookup finds the new key with the old path.
    asset->SetPath(key.c_str());
}

// Frees the content but keeps the registry entry, so the asset can be loaded again. Taking the
// decode mutex makes this wait for a decode in progress.
void AssetDatabase::ReleaseAsset(const Handle<Asset>& asset)
{
    if (!asset.Valid()) {
        return;
    }
    ScopedObjectMutex lock(asset->GetDecodeMutex());
    asset->Discard();
}

void AssetDatabase::FlushAssets()
{
    std::vector<Handle<Asset>> unused;
    {
        ScopedObjectMutex lock(mRegistryMutex);
        // Only the map can hand out a new reference, and it is locked, so a count of 1 stays 1.
        for (auto entry = mAssets.begin(); entry != mAssets.end();) {
            // A queued asset has a second reference from mPendingLoads, so it is not flushed.
            if (entry->second.Get() != nullptr && entry->second->GetReferenceCount() == 1) {
                unused.push_back(std::move(entry->second));
                entry = mAssets.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    // Done after the unlock, since ReleaseAsset may have to wait for a decode and would hold up
    // every lookup meanwhile.
    for (Handle<Asset>& asset : unused) {
        ReleaseAsset(asset);
    }
}

// Rereads the file only for an asset that is loaded. One without content is merely announced, as
// its next load reads the current file anyway.
void AssetDatabase::RefreshAsset(const char* path)
{
    Handle<Asset> asset = GetAsset(path);
    if (!asset.Valid()) {
        return;
    }
    if (asset->Loaded()) {
        ReleaseAsset(asset);
        std::string absolute = ConvertToAbsolutePath(path);
        Handle<StorageInterface> storage = GetStorage();
        if (PermitPath(absolute, path) && storage.Valid() && storage->Exists(absolute.c_str())) {
            // Blocking, so the load has run its course before the change is announced below.
            LoadAssetData(asset, true);
        } else {
            // The file is gone or refused. A buffer without bytes tells the asset so, just as
            // after a failed read in BlockingLoad.
            DecodeAsset(asset, ByteBuffer(), Handle<AssetImportSettings>());
        }
    }
    NotifyAssetChanged(asset);
}

bool AssetDatabase::SaveAsset(const Handle<Asset>& asset)
{
    if (!asset.Valid()) {
        return false;
    }
    // Saved under the asset's own path; remappings affect reading only.
    std::string target = asset->GetPathCopy();
    if (!IsAbsolutePath(target.c_str())) {
        target = mRootFolder + target;
    }
    if (!PermitPath(target, target.c_str())) {
        return false;
    }
    return WriteAssetToDisk(asset, target.c_str(), false, GetStorage());
}

// Uses this database's storage when none is given. The path is taken as it is, so callers resolve
// and check it first, as SaveAsset does.
bool AssetDatabase::WriteAssetToDisk(const Handle<Asset>& asset, const char* path, bool forExport,
                                     const Handle<StorageInterface>& storage)
{
    Handle<StorageInterface> target = storage.Valid() ? storage : GetStorage();
    if (!asset.Valid()) {
        return false;
    }
    if (!target.Valid()) {
        KS_ERROR("No storage to write %s to", path != nullptr ? path : "");
        return false;
    }
    // The buffer may borrow the asset's own memory, so the asset must not be changed or discarded
    // until Save returns.
    ByteBuffer bytes = asset->GetRawData(forExport);
    bool saved = target->Save(path, bytes.Data(), bytes.Size());
    if (!saved) {
        // The storage has logged why; the designer learns which of their files it was.
        ReportToDesigner("** \"" + asset->GetPathCopy() + "\" could not be saved; the file on disk was left as it was.");
    }
    return saved;
}

// Null when the pool has no settings source; DecodeAsset then decodes without applying any.
Handle<AssetImportSettings> AssetDatabase::GetImportSettings(const char* path) const
{
    Handle<ImportSettingsSource> source = ImportSettingsSource::OfPool(GetPool());
    return source.Valid() ? source->GetImportSettingsForFile(path) : Handle<AssetImportSettings>();
}

// Loading ---------------------------------------------------------------------

void AssetDatabase::LoadAssetData(const Handle<Asset>& asset, bool blocking)
{
    if (!asset.ValidOrLog("LoadAssetData", "asset")) {
        return;
    }
    if (asset->Loaded()) {
        return;
    }
    // An asset already pending is not queued again. When queueing fails, control falls through to
    // the blocking load, so the request is still served.
    if (!blocking && !IsSynchronous()) {
        if (asset->IsLoadPending() || AddPendingLoad(asset)) {
            return;
        }
    }
    BlockingLoad(asset);
}

// Reads and decodes on the calling thread. Each way out passes through DecodeAsset, with an empty
// buffer on failure, so the asset learns of the failure too.
void AssetDatabase::BlockingLoad(const Handle<Asset>& asset)
{
    // A queued load not yet taken is superseded; one already being read decodes
    // again later, after this one, since decodes of one asset never overlap.
    CancelPendingLoad(asset);
    std::string path = asset->GetPathCopy();
    // The remapping picks the file to read, while the import settings below are looked up by the
    // asset's own path.
    std::string absolute = ConvertToAbsolutePath(GetRemappedPath(path.c_str()).c_str());
    if (!PermitPath(absolute, path.c_str())) {
        CountFailedRead();
        DecodeAsset(asset, ByteBuffer(), Handle<AssetImportSettings>());
        return;
    }
    Handle<StorageInterface> storage = GetStorage();
    ByteBuffer bytes;
    if (!storage.Valid()) {
        KS_ERROR("No storage to read %s from", absolute.c_str());
    } else if (storage->Load(absolute.c_str(), bytes)) {
        if (bytes.Size() <= size_t(INT32_MAX)) {
            // Settings apply here too, so a file decodes alike however it is loaded.
            DecodeAsset(asset, std::move(bytes), GetImportSettings(path.c_str()));
            return;
        }
        KS_ERROR("%s is too large to decode (%zu bytes)", absolute.c_str(), bytes.Size());
    }
    // Common end for a missing storage, a failed read and a file above INT32_MAX bytes.
    KS_LOG("Loading of asset failed: %s", path.c_str());
    CountFailedRead();
    DecodeAsset(asset, ByteBuffer(), Handle<AssetImportSettings>());
}

// Settings are applied before the decode so that it can use them, and under the same hold of the
// mutex so that no other decode or release comes between. The buffer is taken by value: what the
// asset leaves in it is freed when the call ends.
void AssetDatabase::DecodeAsset(const Handle<Asset>& asset, ByteBuffer bytes,
                                const Handle<AssetImportSettings>& settings)
{
    ScopedObjectMutex lock(asset->GetDecodeMutex());
    if (settings.Valid()) {
        settings->Apply(asset);
    }
    asset->DecodeRawData(bytes);
}

// Does nothing when the asset is not in the set, which includes one that a loader has already
// taken.
void AssetDatabase::CancelPendingLoad(const Handle<Asset>& asset)
{
    Handle<Asset> cancelled;
    ScopedObjectMutex lock(mMutex);
    auto found = mPendingLoads.find(asset);
    if (found != mPendingLoads.end()) {
        cancelled = *found;
        mPendingLoads.erase(found);
        // Cleared under the lock that AddPendingLoad sets it under, so the flag and the set change
        // together.
        asset->SetLoadPending(false);
    }
}

Handle<JobManager> AssetDatabase::GetJobManager() const
{
    RootServices root(GetPool());
    return root.Get<JobManager>();
}

// Queues the asset and sees to it that a loader will take it. False means nothing was queued and
// the caller has to load the asset itself.
bool AssetDatabase::AddPendingLoad(const Handle<Asset>& asset)
{
    if (!asset.ValidOrLog("AddPendingLoad", "asset")) {
        return false;
    }
    Handle<JobManager> jobs = GetJobManager();
    if (!jobs.Valid()) {
        KS_ERROR("No job manager in pool %d; %s is loaded at once", GetPool(), asset->GetPathCopy().c_str());
        return false;
    }
    // Held throughout, so a running loader either sees the new entry or has
    // already finished and is replaced.
    ScopedObjectMutex lock(mMutex);
    ++mTotalQueued;
    mPendingLoads.insert(asset);
    asset->SetLoadPending(true);
    // An idle loader is restarted. Failing that, one that is not done yet will find the new entry,
    // and when the rest are done but still active a new loader is made.
    Handle<LoaderJob> loader = FindNextLoader();
    if (!loader.Valid()) {
        // True for an empty list as well, so the first request creates the first loader.
        bool allDone = std::all_of(mLoaders.begin(), mLoaders.end(),
                                   [](const Handle<LoaderJob>& each) { return each->Done(); });
        if (!allDone) {
            return true;  // the running loader takes it
        }
        loader = Handle<LoaderJob>(ObjectTracker::GetInstance()->CreateObject<LoaderJob>(GetPool()));
        loader->Setup(Handle<AssetDatabase>(this), GetStorage());
        mLoaders.push_back(loader);
    }
    loader->Attach(Handle<AssetDatabase>(this));
    jobs->AddJob(loader);
    return true;
}

// The caller holds mMutex. A loader must be both done and inactive to be restarted; one that is
// done but still active is passed over.
Handle<AssetDatabase::LoaderJob> AssetDatabase::FindNextLoader() const
{
    for (const Handle<LoaderJob>& loader : mLoaders) {
        if (loader->Done() && !loader->IsActive()) {
            return loader;
        }
    }
    return Handle<LoaderJob>();
}

// Takes the first asset in the set's own ordering, not in the order of queueing; null when none is
// left. The pending flag stays set, since it also covers a load under way.
Handle<Asset> AssetDatabase::GetNextPendingLoad()
{
    ScopedObjectMutex lock(mMutex);
    if (mPendingLoads.empty()) {
        return Handle<Asset>();
    }
    auto first = mPendingLoads.begin();
    Handle<Asset> next = *first;
    mPendingLoads.erase(first);
    return next;
}

// The test and the store share mMutex with AddPendingLoad. Otherwise an asset queued between the
// two would be left to a loader that had already decided to stop.
bool AssetDatabase::FinishIfNothingPending(std::atomic<bool>& finished)
{
    ScopedObjectMutex lock(mMutex);
    if (!mPendingLoads.empty()) {
        return false;
    }
    finished.store(true, std::memory_order_release);
    return true;
}

void AssetDatabase::AbandonPendingLoads()
{
    std::set<Handle<Asset>> abandoned;
    {
        ScopedObjectMutex lock(mMutex);
        abandoned.swap(mPendingLoads);
    }
    for (const Handle<Asset>& asset : abandoned) {
        // With the flag left set, LoadAssetData would take the asset for queued and return without
        // loading it.
        asset->SetLoadPending(false);
    }
}

void AssetDatabase::AbandonStoppedLoaders()
{
    std::vector<Handle<LoaderJob>> loaders;
    {
        ScopedObjectMutex lock(mMutex);
        // Copied and not swapped, so the loaders stay available to FindNextLoader. They are
        // stepped without mMutex, which the loading calls they may make take themselves.
        loaders = mLoaders;
    }
    // No worker steps them any more; an aborted loader's step is its giving up.
    for (const Handle<LoaderJob>& loader : loaders) {
        if (!loader->Done()) {
            loader->SetAborted(true);
            loader->ProcessSingleItem();
        }
        loader->SetActive(false);
    }
}

// The event goes out under the asset's unique id. Without an event manager the change is logged
// and not announced, and the asset keeps its content.
void AssetDatabase::NotifyAssetChanged(const Handle<Asset>& asset)
{
    if (!asset.ValidOrLog("NotifyAssetChanged", "asset")) {
        return;
    }
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<EventManager>().Valid()) {
        KS_ERROR("No event manager in pool %d; change of %s not announced", GetPool(), asset->GetPathCopy().c_str());
        return;
    }
    Handle<AssetChangedEvent> event(ObjectTracker::GetInstance()->CreateObject<AssetChangedEvent>(GetPool()));
    event->SetAsset(asset);
    root.Get<EventManager>()->BroadcastEvent(event);
}

bool AssetDatabase::LoadingInProgress() const
{
    {
        ScopedObjectMutex lock(mMutex);
        if (std::any_of(mLoaders.begin(), mLoaders.end(),
                        [](const Handle<LoaderJob>& loader) { return loader->IsActive(); })) {
            return true;
        }
    }
    // Read after the loaders: a loader counts its decodes before it goes inactive.
    return mDecodesInProgress.load(std::memory_order_acquire) > 0;
}

float AssetDatabase::GetLoadingPercentComplete()
{
    ScopedObjectMutex lock(mMutex);
    // Outstanding work is the running decodes, the queued assets and one for each active loader.
    // With 10 queued in total, 1 decode, 3 pending and 1 active loader, 5 are outstanding and the
    // result is 0.5.
    int64_t outstanding = int64_t(mDecodesInProgress.load(std::memory_order_acquire)) + int64_t(mPendingLoads.size());
    for (const Handle<LoaderJob>& loader : mLoaders) {
        if (loader->IsActive()) {
            ++outstanding;
        }
    }
    // The total starts over once nothing is left, so the next batch is measured by itself.
    if (outstanding == 0) {
        mTotalQueued = 0;
        return 1.0f;
    }
    if (mTotalQueued <= 0) {
        return 1.0f;
    }
    float done = float(int64_t(mTotalQueued) - outstanding) / float(mTotalQueued);
    // Counting the loaders can push the outstanding work past the total: 1 asset queued and still
    // pending with 1 active loader gives (1 - 2) / 1 = -1, which becomes 0.
    return std::clamp(done, 0.0f, 1.0f);
}

// A type without a registered creator gives null silently, while a pool without a database is
// logged. The creator receives the pool's database, so the asset belongs with that pool's root.
Handle<Asset> GetOrCreateAssetByType(const char* path, FileType::FileType type, int32_t pool)
{
    AssetKindRegistry::Creator creator = AssetKindRegistry::Find(type);
    if (creator == nullptr) {
        return Handle<Asset>();
    }
    RootServices root(pool);
    if (!root.Valid() || !root.Get<AssetDatabase>().Valid()) {
        KS_ERROR("No asset database in pool %d for %s", pool, path != nullptr ? path : "");
        return Handle<Asset>();
    }
    return creator(*root.Get<AssetDatabase>().Get(), path);
}

} // namespace KS
