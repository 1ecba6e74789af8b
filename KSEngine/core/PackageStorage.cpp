/*
 * Serves loads from one source package and collects saves in one output package. Opening a source
 * rebuilds a map from member name to header position and size, and Load passes the entry it finds
 * there to the reader. Saved names go into a separate set that only Exists consults, so a saved
 * file can exist without being loadable.
 */
#include "core/PackageStorage.h"

#include "core/Log.h"

namespace KS {

void PackageStorage::Init()
{
    GenericStorage::Init();
    mSource.Close();
    mDirectoryCache.clear();
    mSavedMembers.clear();
}

void PackageStorage::Shutdown()
{
    mDirectoryCache.clear();
    mSavedMembers.clear();
    mSource.Close();
    CommitToDisk();
    GenericStorage::Shutdown();
}

bool PackageStorage::AddSourcePackage(const char* path)
{
    return FinishOpen(mSource.OpenFile(path));
}

bool PackageStorage::AddSourcePackageFromBuffer(const uint8_t* bytes, uint64_t length)
{
    return FinishOpen(mSource.OpenBuffer(bytes, length));
}

bool PackageStorage::FinishOpen(bool opened)
{
    // A failed open has already closed the source, so the rebuild leaves the directory empty.
    RebuildDirectoryCache();
    return opened;
}

void PackageStorage::CacheMember(void* context, const char* name, uint64_t headerPosition, uint64_t size)
{
    // CachedEntry holds 32 bits for each value: a header at 4 GiB + 512 would be stored as 512 and
    // point at another member.
    if (headerPosition > UINT32_MAX || size > UINT32_MAX) {
        KS_ERROR("Package member %s lies past 4 GiB and is ignored", name);
        return;
    }
    auto* storage = static_cast<PackageStorage*>(context);
    // Assignment overwrites an earlier entry of the same name, and the key is a copy, so it
    // outlives the parse.
    storage->mDirectoryCache[name] = CachedEntry{uint32_t(headerPosition), uint32_t(size)};
}

void PackageStorage::RebuildDirectoryCache()
{
    mDirectoryCache.clear();
    mSavedMembers.clear();
    if (mSource.IsOpen()) {
        mSource.VisitMembers(&PackageStorage::CacheMember, this);
    }
}

bool PackageStorage::SetOutputPackage(const char* path)
{
    // The old package is finished before the flag is cleared, since the flag speaks of one
    // package.
    CommitToDisk();
    mSaveRefused = false;
    return mOutput.Open(path);
}

void PackageStorage::AbandonOutput()
{
    ScopedObjectMutex lock(mPackageLock);
    mOutput.Abandon();
}

bool PackageStorage::Save(const char* path, const uint8_t* bytes, uint64_t length)
{
    ScopedObjectMutex lock(mPackageLock);
    if (!mOutput.Append(path, bytes, length)) {
        // Stays set until SetOutputPackage, so one refused member marks the package even if later
        // saves succeed.
        mSaveRefused = true;
        return false;
    }
    mSavedMembers.insert(path);
    return true;
}

bool PackageStorage::Load(const char* path, ByteBuffer& outBytes)
{
    // Emptied first, because ReadMember leaves the buffer alone when it fails and the caller would
    // see old bytes.
    outBytes.Reset();
    if (path == nullptr) {
        KS_ERROR("Load refused: no path");
        return false;
    }
    ScopedObjectMutex lock(mPackageLock);
    auto found = mDirectoryCache.find(path);
    if (found == mDirectoryCache.end()) {
        KS_LOG("%s is not in the game data package", path);
        return false;
    }
    return mSource.ReadMember(found->second.headerPosition, path, found->second.size, outBytes);
}

bool PackageStorage::Exists(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    ScopedObjectMutex lock(mPackageLock);
    return mDirectoryCache.count(path) != 0 || mSavedMembers.count(path) != 0;
}

bool PackageStorage::CommitToDisk()
{
    ScopedObjectMutex lock(mPackageLock);
    // Failures are logged by the writer.
    return mOutput.Close();
}

} // namespace KS
