#pragma once

#include "assets/TabledImportSettings.h"
#include "core/FieldTable.h"

namespace KS {

// How a flipbook file plays: its frame rate and looping, and whether the
// encoder removes alpha fringes from the images it converts.
class FlipbookAssetImportSettings : public TabledImportSettings<FlipbookAssetImportSettings> {
public:
    static const FieldTable<FlipbookAssetImportSettings, 3> sFields;
    static constexpr float kDefaultFramesPerSecond = 30.0f;

    // Frame rate and loop; the fringe removal is the encoder's to read.
    void Apply(const Handle<Asset>& asset) override;
    // The flipbook takes the new rate as it plays.
    bool SettingsChangeRequiresReload() const override { return false; }

    // The flipbook settings the pool's project keeps for the file; when it
    // keeps none (or settings of another kind), new ones with the defaults are
    // recorded first. Null when the root has no project.
    static Handle<FlipbookAssetImportSettings> ForFile(int32_t pool, const char* path);

    float mFramesPerSecond = kDefaultFramesPerSecond;
    bool mLoop = false;
    bool mRemoveAlphaFringing = false;

protected:
    // Shows the rate as a whole number; a fraction typed in is kept.
    void FillFields(FieldInstance* cells) override;
};

} // namespace KS
