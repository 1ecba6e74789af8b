#pragma once

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "assets/FileType.h"
#include "core/Handle.h"

namespace KS {

// The asset class each file type creates in GetOrCreateAssetByType. The
// engine's own kinds are installed before the first lookup or registration;
// Register replaces them. A type without a registered class (OTHER and
// PROJECT always) creates nothing.
class AssetKindRegistry {
public:
    using Creator = Handle<Asset> (*)(AssetDatabase& database, const char* path);

    // False, registering nothing, for OTHER, PROJECT and values out of range.
    static bool Register(FileType::FileType type, Creator creator);
    template <typename T>
    static bool Register(FileType::FileType type)
    {
        return Register(type, &GetOrCreate<T>);
    }
    // Null when nothing is registered for the type.
    static Creator Find(FileType::FileType type);

private:
    // Once per process; Find and Register call it first.
    static void InstallEngineKinds();

    template <typename T>
    static Handle<Asset> GetOrCreate(AssetDatabase& database, const char* path)
    {
        return database.GetOrCreateAsset<T>(path);
    }
};

} // namespace KS
