/*
 * Keeps a map from path text to import settings behind a mutex. Handles taken out of the map go to
 * a local declared before the lock, so they are released after the mutex is. Shutdown empties the
 * map the same way.
 */
#include "assets/Project.h"

#include <utility>

#include "assets/AssetImportSettings.h"

namespace KS {

void Project::Shutdown()
{
    std::map<std::string, Handle<AssetImportSettings>> settings;
    ScopedObjectMutex lock(mImportSettingsMutex);
    settings.swap(mImportSettings);
}

Handle<AssetImportSettings> Project::GetImportSettingsForFile(const char* path)
{
    // Building the map's std::string key from null would be undefined.
    if (path == nullptr) {
        return Handle<AssetImportSettings>();
    }
    ScopedObjectMutex lock(mImportSettingsMutex);
    auto found = mImportSettings.find(path);
    return found != mImportSettings.end() ? found->second : Handle<AssetImportSettings>();
}

void Project::SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings)
{
    if (path == nullptr) {
        return;
    }
    Handle<AssetImportSettings> replaced;
    ScopedObjectMutex lock(mImportSettingsMutex);
    auto found = mImportSettings.find(path);
    // emplace leaves an existing key alone, so the old entry has to be erased first.
    if (found != mImportSettings.end()) {
        replaced = std::move(found->second);
        mImportSettings.erase(found);
    }
    if (settings.Valid()) {
        mImportSettings.emplace(path, settings);
    }
}

} // namespace KS
