#pragma once

#include "assets/TabledImportSettings.h"
#include "core/FieldTable.h"

namespace KS {

// How an image file decodes: with a mip chain for smooth scaling, and with
// the colour of fully transparent pixels filled in against dark fringes.
class ImageAssetImportSettings : public TabledImportSettings<ImageAssetImportSettings> {
public:
    static const FieldTable<ImageAssetImportSettings, 2> sFields;

    // A changed smooth scaling marks the pixels changed, so the chain is
    // rebuilt before the next upload.
    void Apply(const Handle<Asset>& asset) override;

    bool mSmoothScaling = false;
    bool mRemoveAlphaFringing = false;
};

} // namespace KS
