/*
 * Publishes the one Aseprite import option in a settings table and, when the settings are applied,
 * copies its value into the asset; an asset of any other kind is left as it was.
 */
#include "assets/AsepriteAssetImportSettings.h"

#include "assets/AsepriteAsset.h"

namespace KS {

const FieldTable<AsepriteAssetImportSettings, 1> AsepriteAssetImportSettings::sFields(
    'AAIS', "Aseprite Import Settings", "Import settings for Aseprite files.",
    {{
        BooleanMemberField<AsepriteAssetImportSettings, &AsepriteAssetImportSettings::mImportEveryTopLevelGroup>(
            'AGRP', "Import Every Top-Level Group"),
    }});

void AsepriteAssetImportSettings::Apply(const Handle<Asset>& asset)
{
    if (AsepriteAsset* aseprite = AssetOfKind<AsepriteAsset>(asset)) {
        aseprite->SetImportEveryTopLevelGroup(mImportEveryTopLevelGroup);
    }
}

} // namespace KS
