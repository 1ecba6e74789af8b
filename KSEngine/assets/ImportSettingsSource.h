#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class AssetImportSettings;

// Where the assets find the import settings of a file: the root's project,
// which sits on a floor above the assets.
class ImportSettingsSource : public Object {
public:
    ~ImportSettingsSource() override;

    // The source of the pool's root; null when the root has no project.
    static Handle<ImportSettingsSource> OfPool(int32_t pool);

    // The settings recorded under exactly this path text, or a null handle.
    // Called from loader threads.
    virtual Handle<AssetImportSettings> GetImportSettingsForFile(const char* path) = 0;
    // Replaces an earlier entry for the same text; a null handle removes it.
    // Called from loader threads too (an older flipbook file brings its own).
    virtual void SetImportSettingsForFile(const char* path, const Handle<AssetImportSettings>& settings) = 0;
};

} // namespace KS
