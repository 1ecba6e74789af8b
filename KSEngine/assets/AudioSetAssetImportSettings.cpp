/*
 * Shows an audio set's values as editable fields and writes edits back to the set and its file.
 * Only the path is stored with the settings: Deserialize passes it to SetAudioSetAssetPath, which
 * loads the set. FillFields then copies values from the set into the cells, and ApplyFields copies
 * them back and saves. Both go through LoadedAudioSet and do nothing while it returns null.
 */
#include "assets/AudioSetAssetImportSettings.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/AudioSetAsset.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

namespace {

constexpr int32_t kPathTag = 'ASAP';

// Cell positions, in the order of kFields.
enum Cell : int32_t { kOrder, kMinVolume, kMaxVolume, kMinPlaySpeed, kMaxPlaySpeed, kSounds };

const char* const kOrderOptions[] = {"Play Sequentially", "Randomize"};

// The rows must stay in the order of Cell, because FillFields and ApplyFields find their cells by
// position, not by id.
const FieldInfo kFields[] = {
    {.id = 'ORDR', .label = "Order", .type = FieldType::kStringList, .options = kOrderOptions, .optionCount = 2},
    {.id = 'MINV', .label = "Min Volume", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f, .step = 0.1f},
    {.id = 'MAXV', .label = "Max Volume", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f, .step = 0.1f},
    {.id = 'MINP', .label = "Min Play Speed", .type = FieldType::kFloat, .minimum = 0.1f, .maximum = 10.0f,
     .step = 0.1f},
    {.id = 'MAXP', .label = "Max Play Speed", .type = FieldType::kFloat, .minimum = 0.1f, .maximum = 10.0f,
     .step = 0.1f},
    {.id = 'SNDS', .label = "Sounds", .type = FieldType::kAssetReference,
     .maxElementCount = AudioSetAssetImportSettings::kMaxShownSounds},
};

// The leading type is what GetTypeIdentifier returns and Serialize tags the entry with;
// IsImportSettingsType has to list it too.
const StructDescription kDescription{'ASIS', "Audio Set Import Settings", "Import settings for audio set files.",
                                     int32_t(std::size(kFields)), kFields};

} // namespace

Object* AudioSetAssetImportSettings::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<AudioSetAssetImportSettings>(pool);
}

const StructDescription* AudioSetAssetImportSettings::Describe() const
{
    return &kDescription;
}

void AudioSetAssetImportSettings::SerializeValues(const Handle<Archive>& archive, int32_t entry) const
{
    CopyStringToArchive(archive, kPathTag, mAudioSetPath, entry);
}

void AudioSetAssetImportSettings::Deserialize(const Archive& archive, int32_t entry)
{
    int32_t path = archive.FindChildIDByType(kPathTag, entry);
    // An entry without a path passes null, which empties the stored path and drops any audio set
    // held from before.
    SetAudioSetAssetPath(path >= 0 ? GetArchiveText(archive, path).c_str() : nullptr);
}

void AudioSetAssetImportSettings::SetAudioSetAssetPath(const char* path)
{
    const char* text = path != nullptr ? path : "";
    if (mAudioSetPath.Valid()) {
        mAudioSetPath->Set(text);
    } else {
        mAudioSetPath = StringObject::CreateFromCString(text, GetPool());
    }
    // Dropped before the new load, so an empty path or a missing database leaves no set rather
    // than the one from the previous path.
    mAudioSet.Clear();
    if (*text == '\0') {
        return;
    }
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
    if (!database.Valid()) {
        KS_ERROR("Audio set %s not loaded: the root has no asset database", text);
        return;
    }
    mAudioSet = database->LoadAsset<AudioSetAsset>(text, true);
}

AudioSetAsset* AudioSetAssetImportSettings::LoadedAudioSet() const
{
    // The handle can be valid while the set is not decoded, after a failed load for example, so
    // both are checked.
    return mAudioSet.Valid() && mAudioSet->Loaded() ? mAudioSet.Get() : nullptr;
}

void AudioSetAssetImportSettings::FillFields(FieldInstance* cells)
{
    const AudioSetAsset* audioSet = LoadedAudioSet();
    if (audioSet == nullptr) {
        return;
    }
    const std::vector<std::string>& paths = audioSet->GetSoundPaths();
    FieldInstance& sounds = cells[kSounds];
    // The count is held to the cells the caller provided as well as to kMaxShownSounds, so the
    // loop never writes past the element array.
    const int32_t shown = int32_t(std::min<size_t>(paths.size(), size_t(std::min(sounds.elementCapacity, kMaxShownSounds))));
    for (int32_t i = 0; i < shown; ++i) {
        // The cell borrows the set's own string; the pointer lasts only until that path or the
        // list changes.
        sounds.value.elements[i].value.text = paths[size_t(i)].c_str();
    }
    sounds.elementCount = shown;
    cells[kMinPlaySpeed].value.floatValue = audioSet->GetMinPlaySpeed();
    cells[kMaxPlaySpeed].value.floatValue = audioSet->GetMaxPlaySpeed();
    cells[kOrder].value.intValue = audioSet->GetOrderMode();
    cells[kMinVolume].value.floatValue = audioSet->GetMinVolume();
    cells[kMaxVolume].value.floatValue = audioSet->GetMaxVolume();
}

void AudioSetAssetImportSettings::ApplyFields(const FieldInstance* cells)
{
    AudioSetAsset* audioSet = LoadedAudioSet();
    if (audioSet == nullptr) {
        return;
    }
    const FieldInstance& sounds = cells[kSounds];
    // A negative count from the cells becomes 0, and one above the capacity is cut to it before
    // any element is read.
    const int32_t count = std::clamp(sounds.elementCount, 0, std::min(sounds.elementCapacity, kMaxShownSounds));
    for (int32_t i = 0; i < count; ++i) {
        // Going upwards matters: SetSoundPath accepts an index equal to the current count as an
        // append. With two sounds in the set and four in the cells, 0 and 1 are replaced, then 2
        // and 3 are added.
        audioSet->SetSoundPath(i, sounds.value.elements[i].value.text);
    }
    // Cuts what is left over when the cells hold fewer sounds: four in the set and two in the
    // cells leaves the first two. It also clears the play order, so the mode set next applies from
    // the next sound played.
    audioSet->ResizeSoundPaths(size_t(count));
    audioSet->SetOrderMode(cells[kOrder].value.intValue);
    audioSet->SetPlaySpeedRange(cells[kMinPlaySpeed].value.floatValue, cells[kMaxPlaySpeed].value.floatValue);
    audioSet->SetVolumeRange(cells[kMinVolume].value.floatValue, cells[kMaxVolume].value.floatValue);
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
    // A failed save is only logged; the changes stay in the loaded set.
    if (!database.Valid() || !database->SaveAsset(mAudioSet)) {
        KS_ERROR("Audio set %s was changed but not saved", GetAudioSetAssetPath());
    }
}

} // namespace KS
