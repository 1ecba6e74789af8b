/*
 * Describes the two image import options as a field table and copies them onto an image asset in
 * Apply, which ignores assets of another kind.
 */
#include "assets/ImageAssetImportSettings.h"

#include "assets/ImageAsset.h"

namespace KS {

const FieldTable<ImageAssetImportSettings, 2> ImageAssetImportSettings::sFields(
    'IAIS', "Image Import Settings", "Import settings for image files.",
    {{
        BooleanMemberField<ImageAssetImportSettings, &ImageAssetImportSettings::mSmoothScaling>('SCAL',
                                                                                               "Smooth Scaling"),
        BooleanMemberField<ImageAssetImportSettings, &ImageAssetImportSettings::mRemoveAlphaFringing>(
            'DIAL', "Remove Alpha Fringing"),
    }});

void ImageAssetImportSettings::Apply(const Handle<Asset>& asset)
{
    ImageAsset* image = AssetOfKind<ImageAsset>(asset);
    if (image == nullptr) {
        return;
    }
    if (image->GetSmoothScaling() != mSmoothScaling) {
        image->SetSmoothScaling(mSmoothScaling);
        image->SetPixelsChanged();
    }
    // Only stored here. DecodeRawData reads it, so pixels that are already decoded keep their
    // colours until the next decode.
    image->SetDilateAlpha(mRemoveAlphaFringing);
}

} // namespace KS
