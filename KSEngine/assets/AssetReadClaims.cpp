/*
 * Keeps one set of storage and path pairs for the whole process, guarded by one mutex; both
 * accessors build their object on first use.
 */
#include "assets/AssetReadClaims.h"

namespace KS {

ObjectMutex& AssetReadClaims::GetMutex()
{
    // Never destroyed: loaders may still run during static destruction.
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

std::set<std::pair<uint64_t, std::string>>& AssetReadClaims::GetClaims()
{
    static auto* sClaims = new std::set<std::pair<uint64_t, std::string>>();
    return *sClaims;
}

bool AssetReadClaims::TryClaim(uint64_t storageID, const std::string& path)
{
    ScopedObjectMutex lock(GetMutex());
    // The insertion is the test: emplace reports false when the pair is already held.
    return GetClaims().emplace(storageID, path).second;
}

void AssetReadClaims::Release(uint64_t storageID, const std::string& path)
{
    ScopedObjectMutex lock(GetMutex());
    GetClaims().erase({storageID, path});
}

} // namespace KS
