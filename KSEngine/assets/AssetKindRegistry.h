#pragma once

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "assets/FileType.h"
#include "core/Handle.h"

namespace KS {

// The asset class each file type creates in GetOrCreateAssetByType. The
// engine's own kinds live on several floors, so type registration (which
// every root's Init runs) registers them from above; a later Register
// replaces them. A type without a registered class (OTHER and PROJECT always)
// creates nothing.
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
    template <typename T>
    static Handle<Asset> GetOrCreate(AssetDatabase& database, const char* path)
    {
        return database.GetOrCreateAsset<T>(path);
    }
};

} // namespace KS
