#pragma once

#include "assets/TabledImportSettings.h"
#include "core/FieldTable.h"

namespace KS {

// How an Aseprite file decodes: whether each top-level group becomes an
// animation of its own.
class AsepriteAssetImportSettings : public TabledImportSettings<AsepriteAssetImportSettings> {
public:
    static const FieldTable<AsepriteAssetImportSettings, 1> sFields;

    void Apply(const Handle<Asset>& asset) override;

    bool mImportEveryTopLevelGroup = false;
};

} // namespace KS
