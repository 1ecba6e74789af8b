#pragma once

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class AssetImportSettings;

// Where the asset database finds the import settings of a file: the root's
// project, which sits on a floor above the assets.
class ImportSettingsSource : public Object {
public:
    ~ImportSettingsSource() override;

    // The settings recorded under exactly this path text, or a null handle.
    // Called from loader threads.
    virtual Handle<AssetImportSettings> GetImportSettingsForFile(const char* path) = 0;
};

} // namespace KS
