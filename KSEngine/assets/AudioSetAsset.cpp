/*
 * Decodes an audio set from an archive, writes it back, and picks the next sound, speed and volume
 * to play. DecodeRawData fills the path list with empty sound handles beside it, then queues a job
 * for the main thread to request the sounds. GetNextSound walks mPlayOrder, a list of indices into
 * the paths, and builds a new order at the end of each cycle. Edits to the list clear that order
 * instead of patching it, and mSoundPaths and mSounds must keep the same length throughout.
 */
#include "assets/AudioSetAsset.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "assets/AssetArchiveDecoder.h"
#include "assets/AssetDatabase.h"
#include "assets/AudioSetAssetSoundLoaderJob.h"
#include "assets/SoundAsset.h"
#include "core/Archive.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RandomFraction.h"
#include "core/RootServices.h"

namespace KS {

namespace {

constexpr int32_t kRandMax = 2147483647;

// A null payload leaves the fallback in place. The value is copied with memcpy because payload
// bytes need not be aligned for a float.
float ReadFloat(const Archive& archive, int32_t type, float fallback)
{
    const uint8_t* payload = GetArchivePayload(archive, archive.FindChildIDByType(type, -1), sizeof(float));
    float value = fallback;
    if (payload != nullptr) {
        std::memcpy(&value, payload, sizeof(value));
    }
    return value;
}

} // namespace

void AudioSetAsset::Init()
{
    Asset::Init();
    SetDefaults();
    mLoaded.store(false, std::memory_order_release);
}

void AudioSetAsset::Reset()
{
    SetDefaults();
}

void AudioSetAsset::Discard()
{
    SetDefaults();
    mLoaded.store(false, std::memory_order_release);
}

void AudioSetAsset::SetDefaults()
{
    mSoundPaths.clear();
    mSounds.clear();
    mPlayOrder.clear();
    mOrderMode = kPlaySequentially;
    mMinPlaySpeed = mMaxPlaySpeed = 1.0f;
    mMinVolume = mMaxVolume = 1.0f;
    mPlayPosition = 0;
}

void AudioSetAsset::DecodeRawData(ByteBuffer& bytes)
{
    // Clears a failure left by an earlier decode.
    SetLoadFailed(false);
    // Empty input marks the load as failed and returns before the lists or the loaded flag are
    // touched.
    if (bytes.Empty()) {
        SetLoadFailed(true);
        return;
    }
    // A file that is no archive reads as one without entries: no sounds, default ranges.
    Handle<Archive> archive = AssetArchiveDecoder::DecodeWhatRemains(*this, bytes, "Audio set");
    mSoundPaths.clear();
    mSounds.clear();
    mPlayOrder.clear();
    mPlayPosition = 0;
    for (int32_t entry : archive->GetIDs(kSoundTag)) {
        // Zero-length entries are skipped for both lists, so index i means the same sound in each.
        if (archive->GetLength(entry) > 0) {
            mSoundPaths.push_back(GetArchiveText(*archive, entry));
            mSounds.emplace_back();
        }
    }
    mMinPlaySpeed = ReadFloat(*archive, kMinPlaySpeedTag, 1.0f);
    mMaxPlaySpeed = ReadFloat(*archive, kMaxPlaySpeedTag, 1.0f);
    mMinVolume = ReadFloat(*archive, kMinVolumeTag, 1.0f);
    mMaxVolume = ReadFloat(*archive, kMaxVolumeTag, 1.0f);
    const uint8_t* mode =
        GetArchivePayload(*archive, archive->FindChildIDByType(kOrderModeTag, -1), sizeof(int32_t));
    mOrderMode = kPlaySequentially;
    // The stored mode is taken unchecked; CalculateSoundOrder treats anything but kRandomize as
    // sequential.
    if (mode != nullptr) {
        std::memcpy(&mOrderMode, mode, sizeof(mOrderMode));
    }
    // The release store publishes the lists and ranges written above to a thread that sees
    // Loaded() return true, so it has to come after them.
    mLoaded.store(true, std::memory_order_release);

    Handle<JobManager> jobs = RootServices::Of<JobManager>(GetPool());
    // The set already counts as loaded here. Without the job its handles stay null, but
    // GetNextSound still requests each sound by path when it is played.
    if (!jobs.Valid()) {
        KS_ERROR("Audio set %s: no job manager to load its sounds", GetPathCopy().c_str());
        return;
    }
    Handle<SoundLoaderJob> job(ObjectTracker::GetInstance()->CreateObject<SoundLoaderJob>(GetPool()));
    job->Setup(Handle<AudioSetAsset>(this));
    jobs->RunOnMainThread(job);
}

ByteBuffer AudioSetAsset::GetRawData(bool forExport)
{
    (void)forExport;
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    for (const std::string& path : mSoundPaths) {
        // The extra byte stores the terminating zero, so even an empty path has a payload and
        // passes the length check in DecodeRawData.
        archive->Add(kSoundTag, -1, path.c_str(), path.size() + 1, true);
    }
    archive->Add(kMinPlaySpeedTag, -1, &mMinPlaySpeed, sizeof(float), true);
    archive->Add(kMaxPlaySpeedTag, -1, &mMaxPlaySpeed, sizeof(float), true);
    archive->Add(kMinVolumeTag, -1, &mMinVolume, sizeof(float), true);
    archive->Add(kMaxVolumeTag, -1, &mMaxVolume, sizeof(float), true);
    archive->Add(kOrderModeTag, -1, &mOrderMode, sizeof(int32_t), true);
    return archive->Encode();
}

Handle<SoundAsset> AudioSetAsset::RequestSound(const std::string& path) const
{
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
    return database.Valid() ? database->LoadAsset<SoundAsset>(path.c_str(), false) : Handle<SoundAsset>();
}

void AudioSetAsset::LoadSounds()
{
    for (size_t i = 0; i < mSoundPaths.size(); ++i) {
        if (!mSoundPaths[i].empty()) {
            mSounds[i] = RequestSound(mSoundPaths[i]);
        }
    }
}

Handle<SoundAsset> AudioSetAsset::GetSound(size_t index) const
{
    return index < mSounds.size() ? mSounds[index] : Handle<SoundAsset>();
}

void AudioSetAsset::SetSoundPath(int32_t index, const char* path)
{
    // Copied before the list changes, since path may point into one of the strings in mSoundPaths.
    const std::string text = path != nullptr ? path : "";
    Handle<SoundAsset> sound = text.empty() ? Handle<SoundAsset>() : RequestSound(text);
    if (index < 0 || size_t(index) > mSoundPaths.size()) {
        KS_ERROR("Audio set %s has no sound %d", GetPathCopy().c_str(), index);
        return;
    }
    if (size_t(index) == mSoundPaths.size()) {
        mSoundPaths.push_back(text);
        mSounds.push_back(sound);
    } else {
        mSoundPaths[size_t(index)] = text;
        mSounds[size_t(index)] = sound;
    }
    // mPlayPosition is kept, so after an edit at position 2 the rebuilt order goes on from its
    // third entry.
    mPlayOrder.clear();
}

void AudioSetAsset::RemoveSoundPath(int32_t index)
{
    if (index < 0 || size_t(index) >= mSoundPaths.size()) {
        KS_ERROR("Audio set %s has no sound %d", GetPathCopy().c_str(), index);
        return;
    }
    mSoundPaths.erase(mSoundPaths.begin() + index);
    mSounds.erase(mSounds.begin() + index);
    mPlayOrder.clear();
    // Removal shifts the later indices down, so the old position no longer marks the same place.
    mPlayPosition = 0;
}

// Both lists are resized together; new slots get an empty path and a null handle. The play
// position stays, and GetNextSound wraps it if the list became too short.
void AudioSetAsset::ResizeSoundPaths(size_t count)
{
    mSoundPaths.resize(count);
    mSounds.resize(count);
    mPlayOrder.clear();
}

void AudioSetAsset::CalculateSoundOrder()
{
    const int32_t count = int32_t(mSoundPaths.size());
    mPlayOrder.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        mPlayOrder[size_t(i)] = i;
    }
    // The identity order made above is already the result for sequential play, and fewer than two
    // sounds leave nothing to shuffle.
    if (mOrderMode != kRandomize || count < 2) {
        return;
    }
    // Fisher-Yates from the end; rejecting the top of the range makes every j equally likely.
    for (int32_t k = count; k >= 2; --k) {
        // For k = 3 the remainder is 1, so limit is 2147483646, a multiple of 3; the values below
        // it fall evenly on 0, 1 and 2.
        const int32_t limit = kRandMax - (kRandMax % k);
        int32_t r = 0;
        do {
            r = std::rand();
        } while (r >= limit);
        std::swap(mPlayOrder[size_t(k - 1)], mPlayOrder[size_t(r % k)]);
    }
}

Handle<SoundAsset> AudioSetAsset::GetNextSound()
{
    if (mSoundPaths.empty()) {
        return Handle<SoundAsset>();
    }
    // An order emptied by an edit is made again at the same place in the cycle.
    if (mPlayOrder.empty()) {
        CalculateSoundOrder();
        if (mPlayOrder.empty()) {
            return Handle<SoundAsset>();
        }
    }
    // A list cut shorter than that place starts a new cycle.
    if (mPlayPosition >= mPlayOrder.size()) {
        mPlayPosition = 0;
    }
    const size_t index = size_t(mPlayOrder[mPlayPosition]);
    Handle<SoundAsset> sound = index < mSoundPaths.size() ? RequestSound(mSoundPaths[index]) : Handle<SoundAsset>();
    // With three sounds, playing position 2 raises it to 3, which ends the cycle: a new order is
    // built, shuffled again in random mode, and play restarts at 0.
    if (++mPlayPosition >= mPlayOrder.size()) {
        CalculateSoundOrder();
        mPlayPosition = 0;
    }
    return sound;
}

float AudioSetAsset::DrawBetween(float minimum, float maximum)
{
    const float range = maximum - minimum;
    // Written as a negated comparison so that a NaN bound also ends here. For 0.5 to 1.5, a draw
    // of 0.25 gives 0.75.
    if (!(range > 0.0f)) {
        return 1.0f;
    }
    return RandomFraction::Draw() * range + minimum;
}

void AudioSetAsset::SetPlaySpeedRange(float minimum, float maximum)
{
    mMinPlaySpeed = minimum;
    mMaxPlaySpeed = maximum;
}

void AudioSetAsset::SetVolumeRange(float minimum, float maximum)
{
    mMinVolume = minimum;
    mMaxVolume = maximum;
}

bool AudioSetAsset::IsFileAnAudioSet(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    const size_t length = std::strlen(path);
    // The length test keeps the pointer from going before the start of a short string. The
    // comparison is case-sensitive, so ".ASET" does not match.
    return length >= 5 && std::strcmp(path + length - 5, ".aset") == 0;
}

} // namespace KS
