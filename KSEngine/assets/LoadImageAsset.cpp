/*
 * Picks the asset type from the path before asking the database, so an Aseprite file comes back as
 * an AsepriteAsset behind an ImageAsset handle; a null path gives a null handle.
 */
#include "assets/LoadImageAsset.h"

#include "assets/AsepriteAsset.h"
#include "assets/AssetDatabase.h"
#include "assets/FileType.h"
#include "assets/ImageAsset.h"
#include "core/RootServices.h"

namespace KS {

Handle<ImageAsset> LoadImageAsset(const char* path, bool blocking, int32_t pool)
{
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(pool);
    if (!database.Valid() || path == nullptr) {
        return Handle<ImageAsset>();
    }
    if (GetFileTypeOfPath(path) == FileType::ASEPRITE) {
        return HandleCast<ImageAsset>(database->LoadAsset<AsepriteAsset>(path, blocking));
    }
    return database->LoadAsset<ImageAsset>(path, blocking);
}

} // namespace KS
