/*
 * Plays a single looping sound, or a run of sounds from an audio set, on up to two mixer channels:
 * the current one and one queued to follow it. Play stops both, starts the source's next sound and
 * holds its channel. QueueNext then books a successor, and AdvanceQueue makes that one current
 * after the first has ended, which frees the slot for another QueueNext. Several operations come
 * in pairs: one looks up the mixer and copes with its absence, the other does the work on the
 * mixer it is given.
 */
#include "components/SoundComponent.h"

#include "audio/SoundManager.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

namespace {

// Indexes both kFields and the cells handed to FillFields and ApplyFields, so a new cell needs its
// field at the same position in the table.
enum Cell : int32_t { kCellFile, kCellVolume, kCellType, kCellCount };


constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'SNDP', .label = "Sound File", .type = FieldType::kAssetReference},
    {.id = 'VOLM', .label = "Volume", .type = FieldType::kFloat},
    {.id = 'SNDM', .label = "Play as", .type = FieldType::kStringList, .options = SoundManager::sSampleTypeNames,
     .optionCount = SoundManager::kSampleTypeCount},
};
constexpr StructDescription kDescription{'SNDC', "Looping Sound", nullptr, kCellCount, kFields};

// Archive tags are separate from the field ids above: the type is edited as 'SNDM' but stored as
// 'SMPL', and the path is 'SNDP' there but 'SNDI' here. Changing one of these tags would keep
// saved scenes from loading that value.
constexpr int32_t kVolumeTag = 'VOLM';
constexpr int32_t kTypeTag = 'SMPL';
constexpr int32_t kOldMusicTag = 'MUSC';
constexpr int32_t kPathTag = 'SNDI';

} // namespace

Object* SoundComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<SoundComponent>(pool);
}

void SoundComponent::Init()
{
    mSource.Clear();
    mChannel.Clear();
    mNextChannel.Clear();
    mVolume = ValueReference(1.0);
    mSampleType = SoundManager::kSoundEffect;
}

void SoundComponent::Shutdown()
{
    // Stop finds the mixer through the root, so it runs only while the root is valid. Otherwise
    // the channels are merely forgotten below.
    if (RootServices(GetPool()).Valid()) {
        Stop();
    }
    mChannel.Clear();
    mNextChannel.Clear();
    mSource.Clear();
    GameComponent::Shutdown();
}

const StructDescription* SoundComponent::Describe() const
{
    return &kDescription;
}

Handle<SoundManager> SoundComponent::Mixer() const
{
    return RootServices::Of<SoundManager>(GetPool());
}

void SoundComponent::SetSound(const Handle<SoundAsset>& sound)
{
    // Stopping comes first because both held channels carry sounds taken from the old source.
    Stop();
    mSource.SetSound(sound);
}

void SoundComponent::SetAudioSet(const Handle<AudioSetAsset>& set)
{
    Stop();
    mSource.SetAudioSet(set);
}

void SoundComponent::Stop()
{
    if (Handle<SoundManager> sound = Mixer(); sound.Valid()) {
        Stop(*sound);
    }
    // Cleared even without a mixer, so that no hold on a channel outlives the stop.
    mChannel.Clear();
    mNextChannel.Clear();
}

void SoundComponent::Stop(SoundManager& sound)
{
    mChannel.Stop(sound);
    mNextChannel.Stop(sound);
}

bool SoundComponent::Playing() const
{
    Handle<SoundManager> sound = Mixer();
    return sound.Valid() && Playing(*sound);
}

void SoundComponent::Pause()
{
    if (Handle<SoundManager> sound = Mixer(); sound.Valid()) {
        Pause(*sound);
    }
}

void SoundComponent::Pause(SoundManager& sound)
{
    // Only the current channel is paused; a queued one is left as it is. Resume makes the same
    // test, so it works only if a paused channel still counts as playing.
    if (mChannel.Playing(sound)) {
        sound.Pause(mChannel.Index());
    }
}

void SoundComponent::Resume()
{
    if (Handle<SoundManager> sound = Mixer(); sound.Valid()) {
        Resume(*sound);
    }
}

void SoundComponent::Resume(SoundManager& sound)
{
    if (mChannel.Playing(sound)) {
        sound.Resume(mChannel.Index());
    }
}

void SoundComponent::ApplyLevels(SoundManager& sound, int32_t channel) const
{
    // One draw supplies volume and pitch together. Play and QueueNext each make it once for their
    // new channel, so a later change of mVolume is not applied to a sound that is already running.
    const SoundSource::Levels levels = mSource.DrawLevels(mVolume, GetPool());
    sound.SetVolume(channel, levels.volume);
    sound.SetPitch(channel, levels.pitch);
}

void SoundComponent::Play()
{
    if (Handle<SoundManager> sound = Mixer(); sound.Valid()) {
        Play(*sound);
    } else {
        Stop();
    }
}

void SoundComponent::Play(SoundManager& sound)
{
    // The old sound ends before the source is asked for another, so a source with nothing to give
    // leaves the component silent.
    Stop(sound);
    Handle<SoundAsset> next = mSource.NextSound();
    if (!next.Valid()) {
        return;
    }
    const auto type = SoundManager::SampleType(mSampleType);
    // Music and voice take the exclusive start with its hand-over time. Every other type value,
    // even one outside the list, is played as a sound effect.
    const bool exclusive = type == SoundManager::kMusic || type == SoundManager::kVoice;
    const int32_t channel = exclusive ? sound.StartExclusive(next, type, SoundManager::kMusicExclusive,
                                                             SoundManager::kMusicHandOverSeconds)
                                      : sound.Play(next, SoundManager::kSoundEffect);
    if (channel < 0) {
        return;
    }
    mChannel.Hold(sound, channel);
    ApplyLevels(sound, channel);
    // A single sound repeats by itself. A sound from a set must end, or AdvanceQueue would never
    // get to the queued one.
    sound.SetLooping(channel, !mSource.HasAudioSet());
}

void SoundComponent::QueueNext()
{
    if (Handle<SoundManager> sound = Mixer(); sound.Valid()) {
        QueueNext(*sound);
    }
}

void SoundComponent::QueueNext(SoundManager& sound)
{
    // One successor at a time, only for a set, and only behind a channel that is held. Testing
    // this before NextSound keeps repeated calls from drawing sounds that would not be used.
    if (!mNextChannel.Empty() || !mSource.HasAudioSet() || mChannel.Empty()) {
        return;
    }
    Handle<SoundAsset> next = mSource.NextSound();
    if (!next.Valid()) {
        return;
    }
    const int32_t channel = sound.SetNextSound(next, mChannel.Index(), SoundManager::SampleType(mSampleType));
    // If no channel was given, the slot stays empty and the next call tries again with a newly
    // drawn sound.
    if (channel >= 0) {
        mNextChannel.Hold(sound, channel);
        ApplyLevels(sound, channel);
    }
}

void SoundComponent::AdvanceQueue()
{
    if (Handle<SoundManager> sound = Mixer(); sound.Valid()) {
        AdvanceQueue(*sound);
    }
}

void SoundComponent::AdvanceQueue(const SoundManager& sound)
{
    if (mNextChannel.Empty() || mChannel.Playing(sound)) {
        return;
    }
    // The successor takes over only once it is heard playing; while neither channel plays, it
    // stays queued for a later call to check.
    if (mNextChannel.Playing(sound)) {
        // The hold is copied before the slot is cleared, so the sound runs on under mChannel.
        mChannel = mNextChannel;
        mNextChannel.Clear();
    }
}

int32_t SoundComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    AddChildReference(*archive, kVolumeTag, entry, mVolume);
    AddChildValue(*archive, kTypeTag, entry, mSampleType);
    // A lone zero byte when no file is chosen.
    const std::string& path = mSource.GetPath();
    // The size includes the terminator: a path of five characters is stored as six bytes.
    archive->Add(kPathTag, entry, path.c_str(), path.size() + 1, true);
    return entry;
}

void SoundComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    // The volume child decides whether volume and type are read at all. Without it the volume
    // stays as it was, and an entry that exists gets the sound effect type.
    if (a.FindChildIDByType(kVolumeTag, entry) >= 0) {
        mVolume = ReadChildReference(a, kVolumeTag, entry, 1.0, GetPool());
        if (!ReadChildValue(a, kTypeTag, entry, mSampleType)) {
            // Entries without a type child carry a music flag instead: any nonzero byte means
            // music, and 0 means sound effect.
            uint8_t music = 0;
            ReadChildValue(a, kOldMusicTag, entry, music);
            mSampleType = music != 0 ? SoundManager::kMusic : SoundManager::kSoundEffect;
        }
    } else if (a.GetByID(entry) != nullptr) {
        mSampleType = SoundManager::kSoundEffect;
    }
    const int32_t pathEntry = a.FindChildIDByType(kPathTag, entry);
    if (pathEntry < 0) {
        return;
    }
    const std::string path = GetArchiveText(a, pathEntry);
    // When the entry names no file, the present source is kept and its playback goes on.
    if (path != SoundSource::kNoFile) {
        Stop();
        mSource.Load(path, false, false, GetPool());
    }
}

void SoundComponent::FillFields(FieldInstance* cells)
{
    // The cell borrows the characters of the source's path, so it must be read before the source
    // changes.
    cells[kCellFile].value.text = mSource.GetPath().c_str();
    mVolume.InitFieldInstance(cells[kCellVolume], kFields[kCellVolume]);
    cells[kCellType].value.intValue = mSampleType;
}

void SoundComponent::ApplyFields(const FieldInstance* cells)
{
    const char* path = cells[kCellFile].value.text;
    // A null or empty path removes the source. Held channels are not stopped here; the edited
    // volume and type are used by the next Play or QueueNext.
    if (path != nullptr && path[0] != '\0') {
        mSource.Load(path, false, true, GetPool());
    } else {
        mSource.Clear();
    }
    mVolume.UpdateByFieldInstance(cells[kCellVolume], kFields[kCellVolume], GetPool());
    mSampleType = cells[kCellType].value.intValue;
}

} // namespace KS
