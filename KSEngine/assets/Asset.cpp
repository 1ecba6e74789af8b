/*
 * Base behaviour shared by assets: path storage under a lock, and shutdown through the subclass's
 * Discard.
 */
#include "assets/Asset.h"

#include <algorithm>

namespace KS {

void Asset::Init()
{
    SetLoadFailed(false);
}

void Asset::Shutdown()
{
    Discard();
}

ByteBuffer Asset::GetRawData(bool forExport)
{
    (void)forExport;
    return ByteBuffer();
}

void Asset::SetPath(const char* path)
{
    std::string stored = path != nullptr ? path : "";
    std::replace(stored.begin(), stored.end(), '\\', '/');
    // Declared after stored, so the old string is freed once unlocked.
    ScopedObjectMutex lock(mPathMutex);
    mPath.swap(stored);
}

std::string Asset::GetPathCopy() const
{
    ScopedObjectMutex lock(mPathMutex);
    return mPath;
}

} // namespace KS
