/*
 * Describes a flipbook's import settings as a table of three fields and hands the rate and loop to
 * a loaded asset. ForFile finds or creates the settings that a project keeps for a path.
 */
#include "assets/FlipbookAssetImportSettings.h"

#include <cmath>

#include "assets/FlipbookAsset.h"
#include "assets/ImportSettingsSource.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

// Serves as the field's id in the table and as the key FillFields looks it up by, so both must use
// this constant.
constexpr uint32_t kFramesPerSecondField = 'FBSP';

} // namespace

const FieldTable<FlipbookAssetImportSettings, 3> FlipbookAssetImportSettings::sFields(
    'FAIS', "Flipbook Import Settings", "Import settings for flipbook files.",
    {{
        {FieldInfo{.id = kFramesPerSecondField, .label = "Frames per second", .type = FieldType::kFloat},
         kFramesPerSecondField, FieldInstance::Value{.floatValue = kDefaultFramesPerSecond},
         [](const FlipbookAssetImportSettings& s, FieldInstance::Value& out) { out.floatValue = s.mFramesPerSecond; },
         [](FlipbookAssetImportSettings& s, const FieldInstance::Value& value) {
             s.mFramesPerSecond = value.floatValue;
         }},
        BooleanMemberField<FlipbookAssetImportSettings, &FlipbookAssetImportSettings::mLoop>('FBLP', "Loop"),
        BooleanMemberField<FlipbookAssetImportSettings, &FlipbookAssetImportSettings::mRemoveAlphaFringing>(
            'DFRG', "Remove Alpha Fringing"),
    }});

void FlipbookAssetImportSettings::Apply(const Handle<Asset>& asset)
{
    // An asset that is no flipbook gives null here and is left untouched.
    if (FlipbookAsset* flipbook = AssetOfKind<FlipbookAsset>(asset)) {
        flipbook->SetFramesPerSecond(mFramesPerSecond);
        flipbook->SetLoop(mLoop);
    }
}

Handle<FlipbookAssetImportSettings> FlipbookAssetImportSettings::ForFile(int32_t pool, const char* path)
{
    Handle<ImportSettingsSource> project = ImportSettingsSource::OfPool(pool);
    if (!project.Valid()) {
        return Handle<FlipbookAssetImportSettings>();
    }
    Handle<AssetImportSettings> kept = project->GetImportSettingsForFile(path);
    // The kind is checked before the cast, since the path may hold settings of another type; those
    // are replaced below.
    if (kept.Valid() && kept->GetTypeIdentifier() == int32_t(sFields.Describe()->typeIdentifier)) {
        return HandleCast<FlipbookAssetImportSettings>(kept);
    }
    Handle<FlipbookAssetImportSettings> settings(
        ObjectTracker::GetInstance()->CreateObject<FlipbookAssetImportSettings>(pool));
    // Recorded before it is returned, so that the next call for this path finds settings instead
    // of creating more.
    project->SetImportSettingsForFile(path, Handle<AssetImportSettings>(settings.Get()));
    return settings;
}

void FlipbookAssetImportSettings::FillFields(FieldInstance* cells)
{
    // The base class must fill the cells first, or it would overwrite the rounded rate set below.
    TabledImportSettings::FillFields(cells);
    int32_t index = GetFieldIndex(Describe(), kFramesPerSecondField);
    if (index >= 0) {
        // Cuts towards zero in the displayed cell only: a rate of 29.97 shows as 29 while the
        // member keeps 29.97.
        cells[index].value.floatValue = std::trunc(mFramesPerSecond);
    }
}

} // namespace KS
