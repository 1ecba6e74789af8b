#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "core/ObjectMutex.h"

namespace KS {

// A storage parks one asynchronous result per path, so two loaders reading
// the same file through the same storage at once would take the same bytes
// (the editor's and a play-mode database share the editor's storage). A
// loader claims (storage, path) before StartLoad and gives it back after
// CompleteLoad; a loader that finds the path claimed tries again next step.
class AssetReadClaims {
public:
    static bool TryClaim(uint64_t storageID, const std::string& path);
    static void Release(uint64_t storageID, const std::string& path);

private:
    static ObjectMutex& GetMutex();
    static std::set<std::pair<uint64_t, std::string>>& GetClaims();
};

} // namespace KS
