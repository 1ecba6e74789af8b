#include "api/AudioSetCommands.h"

#include <string>

#include "api/ConstructionCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAsset.h"
#include "core/RootServices.h"

extern "C" {

const char* CreateNewAudioSet(const char* path)
{
    KS::Handle<KS::AssetDatabase> assets = KS::RootServices::Current().Get<KS::AssetDatabase>();
    std::string relative;
    if (path == nullptr || path[0] == '\0' || !assets.Valid() ||
        !KS::Command::PermittedRelativePath(path, relative)) {
        return nullptr;
    }
    KS::Handle<KS::AudioSetAsset> set = assets->GetOrCreateAsset<KS::AudioSetAsset>(relative.c_str());
    if (!set.Valid()) {
        return nullptr;
    }
    set->Reset();
    // The database writes a temporary file and renames it over; a failure is logged there.
    assets->SaveAsset(set);
    return set->GetPath();
}

} // extern "C"
