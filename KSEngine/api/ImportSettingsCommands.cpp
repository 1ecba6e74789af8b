/*
 * Makes, reads and writes back the import settings that the current engine root's project holds
 * under a file's path. Nothing is kept here: each call looks up the project and the settings
 * again, so a change of current root changes which project is reached. Image, flipbook and
 * Aseprite settings share one template that creates only where none exist, while audio sets take a
 * longer route because existing ones must be pointed at the file again. A write stores the cells
 * first, then applies them to the loaded asset and reloads it if the settings ask for that.
 */
#include "api/ImportSettingsCommands.h"

#include <string>

#include "api/AssetStatusCommands.h"
#include "api/CommandContext.h"
#include "assets/AsepriteAssetImportSettings.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAssetImportSettings.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAssetImportSettings.h"
#include "core/FieldInstance.h"
#include "core/ObjectMutex.h"
#include "core/RootServices.h"
#include "project/Project.h"

namespace {

using KS::AssetImportSettings;
using KS::Handle;

Handle<KS::Project> CurrentProject()
{
    return KS::RootServices::Current().Get<KS::Project>();
}

Handle<AssetImportSettings> SettingsOf(const char* path)
{
    Handle<KS::Project> project = CurrentProject();
    // A null path and a missing project both end as an empty handle, so the callers below need
    // only one validity test.
    return path != nullptr && project.Valid() ? project->GetImportSettingsForFile(path) : Handle<AssetImportSettings>();
}

// Settings of class T for a file that has none; event is logged only then.
template <typename T>
void AddSettings(const char* path, const char* event)
{
    Handle<KS::Project> project = CurrentProject();
    // Settings of another class also count as present, so T never replaces what the file already
    // has.
    if (path == nullptr || !project.Valid() || project->GetImportSettingsForFile(path).Valid()) {
        return;
    }
    if (event != nullptr) {
        KS::Command::Event(event);
    }
    Handle<T> settings(KS::ObjectTracker::GetInstance()->CreateObject<T>(project->GetPool()));
    if (settings.Valid()) {
        project->SetImportSettingsForFile(path, settings);
    }
}

} // namespace

extern "C" {

void AddImageImportSettings(const char* path)
{
    AddSettings<KS::ImageAssetImportSettings>(path, "Project_add_image_import_settings");
}

void AddFlipbookImportSettings(const char* path)
{
    AddSettings<KS::FlipbookAssetImportSettings>(path, "Project_add_image_import_settings");
}

void AddAsepriteImportSettings(const char* path)
{
    AddSettings<KS::AsepriteAssetImportSettings>(path, nullptr);
}

void AddAudioSetImportSettings(const char* path)
{
    Handle<KS::Project> project = CurrentProject();
    if (path == nullptr || !project.Valid()) {
        return;
    }
    Handle<AssetImportSettings> existing = project->GetImportSettingsForFile(path);
    if (existing.Valid()) {
        // Another kind of settings under the path stays as it is.
        if (auto* audioSet = dynamic_cast<KS::AudioSetAssetImportSettings*>(existing.Get())) {
            audioSet->SetAudioSetAssetPath(path);
        }
        return;
    }
    Handle<KS::AudioSetAssetImportSettings> settings(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::AudioSetAssetImportSettings>(project->GetPool()));
    if (settings.Valid()) {
        // The path is set before the project receives the settings, so it never holds new audio
        // set settings without one.
        settings->SetAudioSetAssetPath(path);
        project->SetImportSettingsForFile(path, settings);
    }
}

const StructDescription* GetImportSettingDescription(const char* path)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    return settings.Valid() ? settings->Describe() : nullptr;
}

FieldInstance* GetImportSettingFields(const char* path)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    return settings.Valid() ? settings->GetInfo(false) : nullptr;
}

void UpdateImportSettingFields(const char* path, FieldInstance* fields)
{
    Handle<AssetImportSettings> settings = SettingsOf(path);
    if (!settings.Valid() || fields == nullptr) {
        return;
    }
    // Stored before the asset is looked up, so the values are kept even when nothing is loaded
    // yet.
    settings->UpdateInfo(fields);
    Handle<KS::AssetDatabase> assets = KS::RootServices::Current().Get<KS::AssetDatabase>();
    Handle<KS::Asset> asset = assets.Valid() ? assets->GetAsset(path) : Handle<KS::Asset>();
    if (!asset.Valid() || !asset->Loaded()) {
        return;  // later loads take the stored values
    }
    {
        // Settings apply under the decode mutex, as the loader applies them.
        KS::ScopedObjectMutex lock(asset->GetDecodeMutex());
        settings->Apply(asset);
    }
    // Asked only after the lock's scope has closed, because the reload goes through a loader that
    // takes the same decode mutex.
    if (settings->SettingsChangeRequiresReload()) {
        const std::string own = asset->GetPath();  // the reload may touch the asset's text
        RefreshAsset(own.c_str());
    }
}

} // extern "C"
