#pragma once

#include <map>
#include <string>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

class AssetImportSettings;

// The project settings of one root.
class Project : public Object {
public:
    void Shutdown() override;

    // The settings recorded under exactly this path text, or a null handle.
    Handle<AssetImportSettings> GetImportSettingsForFile(const char* path);
    // Replaces an earlier entry for the same text; a null handle removes it.
    void SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings);

private:
    // Byte order of the path texts. Asset loaders read it on worker threads
    // while the editor records settings, hence the lock.
    std::map<std::string, Handle<AssetImportSettings>> mImportSettings;
    ObjectMutex mImportSettingsMutex;
};

} // namespace KS
