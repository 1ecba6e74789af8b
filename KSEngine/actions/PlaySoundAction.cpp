/*
 * Plays one sound per run, as an effect, music or voice. Run picks the sound and tries to start
 * it; while it is still loading or gets no channel, each Update tries again until PlayTheSound
 * succeeds and sets mPlayed. Complete then reports the end: as soon as the sound has started or,
 * when waiting, once its channel no longer plays. mSource holds the setting that is saved,
 * mRunSound the sound of the current run and mChannel the channel it plays on.
 */
#include "actions/PlaySoundAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "assets/AddressablePrefix.h"
#include "audio/SoundManager.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/AddressableString.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

enum Cell : int32_t { kCellWait, kCellSound, kCellType, kCellCategory, kCellCrossFade, kCellVolume, kCellCount };

// Category, cross fade and volume show for play-as value 0 only; StartChannel does not use them
// for music or voice.
constexpr int32_t kEffectOnly[] = {0};

const FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .type = FieldType::kBoolean},
    {.id = 'SNDA', .label = "Sound to play", .type = FieldType::kAssetReference},
    {.id = 'SNDM', .label = "Play as", .type = FieldType::kStringList, .options = SoundManager::sSampleTypeNames,
     .optionCount = SoundManager::kSampleTypeCount},
    ShownIf({.id = 'SNCC', .label = "Custom category name", .type = FieldType::kString}, 'SNDM', kEffectOnly),
    ShownIf({.id = 'SNCF', .label = "Cross fade duration", .type = FieldType::kFloat}, 'SNDM', kEffectOnly),
    ShownIf({.id = 'SNVL', .label = "Volume", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f,
             .step = 0.01f},
            'SNDM', kEffectOnly),
};

constexpr int32_t kTypeTag = 'SMPL';
// The two old tags are read by Deserialize but not written by Serialize. The old volume is a plain
// float and the current one a ValueReference, so each kind has its own tag.
constexpr int32_t kOldMusicTag = 'MUSC';
constexpr int32_t kOldVolumeTag = 'SNVL';
constexpr int32_t kVolumeTag = 'SNVV';
constexpr int32_t kCrossFadeTag = 'SNCF';
constexpr int32_t kPathTag = 'SDAI';
constexpr int32_t kCategoryTag = 'SDCI';

// The type is a plain integer from the archive or the inspector; one outside the table gives an
// empty name instead of a read past its end.
const char* TypeName(int32_t type)
{
    return type >= 0 && type < SoundManager::kSampleTypeCount ? SoundManager::sSampleTypeNames[type] : "";
}

} // namespace

const ActionDescription PlaySoundAction::sDescription('ATPS', "Plays a sound effect or music track.", kFields);

void PlaySoundAction::Init()
{
    mSource.Clear();
    mChannel.Clear();
    mWait = false;
    mSampleType = SoundManager::kSoundEffect;
    mCategory.clear();
    mCrossFadeSeconds = 0.0f;
    mVolume = ValueReference(1.0);
    mPlayed = false;
}

void PlaySoundAction::Shutdown()
{
    RootServices root(GetPool());
    Handle<SoundManager> sound = root.Valid() ? root.Get<SoundManager>() : Handle<SoundManager>();
    // The channel is stopped before the handles are dropped, and only if the manager still exists;
    // without a run sound there is nothing to stop.
    if (mRunSound.Valid() && sound.Valid()) {
        mChannel.Stop(*sound);
    }
    mChannel.Clear();
    mRunSound.Clear();
    mSource.Clear();
    TypedAction::Shutdown();
}

void PlaySoundAction::SetPath(const std::string& path)
{
    mSource.Clear();
    if (!path.empty() && path != SoundSource::kNoFile) {
        mSource.Load(path, false, false, GetPool());
    }
}

void PlaySoundAction::ResolveAddressablePath()
{
    const std::string path = mSource.GetPath();
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    const Handle<GameObject> owner =
        scene.Valid() ? scene->FindObjectByIdentifier(GetOwnerObjectID()) : Handle<GameObject>();
    const Handle<StringObject> resolved = ResolveAddressableString(path.c_str(), owner, GetPool(), nullptr);
    // An earlier run's file is not this run's: resolving to nothing plays nothing.
    mSource.Clear();
    if (resolved.Valid() && resolved->Length() > 0) {
        mSource.Load(resolved->CString(), true, true, GetPool());
    }
    // The addressable form stays the setting; the file it named is only this run's.
    mSource.SetPath(path);
}

void PlaySoundAction::Run()
{
    mChannel.Clear();
    mPlayed = false;
    // Resolved anew on each run, which works because ResolveAddressablePath puts the addressable
    // form back as the path after loading the file.
    if (IsAddressableString(mSource.GetPath().c_str())) {
        ResolveAddressablePath();
    }
    // One sound per run: an audio set advances once, however many frames the start takes.
    mRunSound = mSource.NextSound();
    PlayTheSound();
}

void PlaySoundAction::Update()
{
    PlayTheSound();
}

void PlaySoundAction::PlayTheSound()
{
    const SoundSource::Levels levels = mSource.DrawLevels(mVolume, GetPool());
    Handle<SoundManager> sound = RootServices::Of<SoundManager>(GetPool());
    // mPlayed keeps later updates from starting the sound twice; the other tests leave the start
    // to a later update.
    if (mPlayed || !sound.Valid() || !mRunSound.Valid() || !mRunSound->Loaded()) {
        return;
    }
    const int32_t channel = StartChannel(*sound, levels.volume);
    // A negative channel means the start failed. mPlayed stays false, so the next Update tries
    // again with the same mRunSound.
    if (channel >= 0) {
        sound->SetPitch(channel, levels.pitch);
        mChannel.Hold(*sound, channel);
        mPlayed = true;
    }
}

// There are three ways to start. Music and voice both use the one slot kMusicExclusive, an effect
// without a category goes through Play, and an effect with a category uses the slot of that name.
// The result is the channel, negative when the start failed.
int32_t PlaySoundAction::StartChannel(SoundManager& sound, const ValueReference& volume)
{
    const auto type = SoundManager::SampleType(mSampleType);
    if (type == SoundManager::kMusic || type == SoundManager::kVoice) {
        // Under the category and master volumes only: music and voice take no volume of their own here.
        return sound.StartExclusive(mRunSound, type, SoundManager::kMusicExclusive,
                                    SoundManager::kMusicHandOverSeconds);
    }
    if (mCategory.empty()) {
        const int32_t channel = sound.Play(mRunSound, SoundManager::kSoundEffect);
        if (channel >= 0) {
            sound.SetVolume(channel, volume);
        }
        return channel;
    }
    const int32_t slot = sound.GetExclusiveChannel(mCategory.c_str());
    // Asked before StartExclusive, since afterwards the slot would hold the new sound.
    const bool handOver = sound.Playing(sound.GetExclusiveSlotChannel(slot));
    const int32_t channel = sound.StartExclusive(mRunSound, SoundManager::kSoundEffect, slot, mCrossFadeSeconds);
    if (channel >= 0) {
        // With a cross fade of 2 seconds and a busy slot, the volume is only the target the fade
        // moves to; setting it outright would defeat the fade. On a quiet slot, or with 0 seconds,
        // there is nothing to fade from, so the volume applies at once.
        if (handOver && mCrossFadeSeconds > 0.0f) {
            sound.SetTargetVolume(channel, volume);
        } else {
            sound.SetVolume(channel, volume);
        }
    }
    return channel;
}

bool PlaySoundAction::Complete() const
{
    // A sound that failed to load never starts, so without this test the action would go on
    // forever.
    if (mRunSound.Valid() && mRunSound->IsLoadFailed()) {
        return true;
    }
    // Without waiting, the action is done once the sound has started. With waiting, a sound not
    // yet started is not done either, so a slow load is not mistaken for a finished sound.
    if (!mWait || !mPlayed) {
        return mPlayed;
    }
    Handle<SoundManager> sound = RootServices::Of<SoundManager>(GetPool());
    return !sound.Valid() || !mChannel.Playing(*sound);
}

int32_t PlaySoundAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteFlag(out, 'WAIT', entry, mWait);
    ActionArchive::WriteChoice(out, kTypeTag, entry, mSampleType);
    AddChildValue(out, kCrossFadeTag, entry, mCrossFadeSeconds);
    ActionArchive::WriteNumber(out, kVolumeTag, entry, mVolume);
    ActionArchive::WriteText(out, kPathTag, entry, mSource.GetPath().c_str());
    if (!mCategory.empty()) {
        ActionArchive::WriteText(out, kCategoryTag, entry, mCategory.c_str());
    }
    return entry;
}

void PlaySoundAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    mSource.Clear();
    const int32_t typeEntry = in.FindChildIDByType(kTypeTag, entry);
    // An entry without the type child has the older form: its single payload byte is the wait
    // flag, and the sound is an effect at volume 1. Without a payload the wait flag stays as it
    // is.
    if (typeEntry < 0) {
        uint8_t wait = mWait ? 1 : 0;
        if (const uint8_t* payload = GetArchivePayload(in, entry, 1)) {
            wait = payload[0];
        }
        mWait = wait != 0;
        mSampleType = SoundManager::kSoundEffect;
        mVolume = ValueReference(1.0);
    } else {
        mWait = ActionArchive::ReadFlag(in, 'WAIT', entry, false);
        if (!ReadChildValue(in, kTypeTag, entry, mSampleType)) {
            uint8_t music = 0;
            ReadChildValue(in, kOldMusicTag, entry, music);
            mSampleType = music != 0 ? SoundManager::kMusic : SoundManager::kSoundEffect;
        }
        mCrossFadeSeconds = 0.0f;
        ReadChildValue(in, kCrossFadeTag, entry, mCrossFadeSeconds);
        mVolume = ReadChildReference(in, kVolumeTag, entry, 1.0, GetPool());
        // Where the old child is present, its constant replaces the volume just read.
        if (in.FindChildIDByType(kOldVolumeTag, entry) >= 0) {
            float constant = 1.0f;
            ReadChildValue(in, kOldVolumeTag, entry, constant);
            mVolume = ValueReference(double(constant));
        }
    }
    // Path and category are read alike for both forms. The source was cleared at the top, so an
    // entry without a path ends up with no sound.
    std::string path;
    if (ActionArchive::ReadText(in, kPathTag, entry, path)) {
        SetPath(path);
    }
    mCategory.clear();
    ActionArchive::ReadText(in, kCategoryTag, entry, mCategory);
}

Handle<StringObject> PlaySoundAction::GetSummary()
{
    return FormatSummary("Play %s as %s", mSource.GetPath().c_str(), TypeName(mSampleType));
}

void PlaySoundAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellSound].value.text = mSource.GetPath().c_str();
    cells[kCellType].value.intValue = mSampleType;
    cells[kCellCategory].value.text = mCategory.c_str();
    cells[kCellCrossFade].value.floatValue = mCrossFadeSeconds;
    // The volume can be a variable as well as a constant, so mVolume fills its own cell, and
    // ApplyFields lets it read that cell back with the same row.
    mVolume.InitFieldInstance(cells[kCellVolume], kFields[kCellVolume]);
}

void PlaySoundAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    mSampleType = cells[kCellType].value.intValue;
    mCrossFadeSeconds = cells[kCellCrossFade].value.floatValue;
    mVolume.UpdateByFieldInstance(cells[kCellVolume], kFields[kCellVolume], GetPool());
    const char* path = cells[kCellSound].value.text;
    if (path != nullptr && path[0] != '\0') {
        mSource.Load(path, false, true, GetPool());
    } else {
        mSource.Clear();
    }
    const char* category = cells[kCellCategory].value.text;
    mCategory = category != nullptr ? category : "";
}

} // namespace KS
