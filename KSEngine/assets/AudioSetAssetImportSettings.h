#pragma once

#include <cstdint>

#include "assets/AssetImportSettings.h"
#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

class AudioSetAsset;

// The inspector's view of an audio set file: its play order, volume and
// speed ranges and sounds live in the audio set itself, which these settings
// load by the file's own path, show and write back to its file.
class AudioSetAssetImportSettings : public AssetImportSettings {
public:
    static constexpr int32_t kMaxShownSounds = 1000;

    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override;
    // Nothing to push: the values are the audio set's own.
    void Apply(const Handle<Asset>& asset) override { (void)asset; }
    bool SettingsChangeRequiresReload() const override { return false; }
    // Loads the audio set named by the entry's path.
    void Deserialize(const Archive& archive, int32_t entry) override;

    // Stores the path and loads the audio set there, blocking; an empty or
    // null path loads nothing.
    void SetAudioSetAssetPath(const char* path);
    const char* GetAudioSetAssetPath() const { return mAudioSetPath.Valid() ? mAudioSetPath->CString() : ""; }
    Handle<AudioSetAsset> GetAudioSet() const { return mAudioSet; }

protected:
    void SerializeValues(const Handle<Archive>& archive, int32_t entry) const override;
    // Both only while the audio set is loaded; otherwise the cells and the set stay as they are.
    void FillFields(FieldInstance* cells) override;
    // Writes the values into the audio set and saves its file.
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The loaded audio set; null while there is none.
    AudioSetAsset* LoadedAudioSet() const;

    Handle<StringObject> mAudioSetPath;  // project-relative path of the file these settings belong to
    Handle<AudioSetAsset> mAudioSet;
};

} // namespace KS
