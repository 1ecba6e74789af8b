#pragma once

#include "core/DescribableObject.h"
#include "core/Handle.h"

namespace KS {

class Asset;

// Per-file options that change how an asset decodes. The project keeps one
// per file path; the loader applies them just before the asset decodes.
class AssetImportSettings : public DescribableObject {
public:
    ~AssetImportSettings() override;

    // Pushes the settings into an asset of the matching kind. Runs on the
    // decoding thread; the asset's decode mutex is held.
    virtual void Apply(const Handle<Asset>& asset) = 0;
};

} // namespace KS
