#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"

namespace KS {

class SoundAsset;

// The editor's ".aset" file: a list of sound files with a play order
// (sequential or shuffled per cycle) and ranges from which every play draws a
// random volume and speed. Decoded on a loader thread; the lists are filled
// before the loaded flag is set, and the sounds are requested on the main
// thread by a SoundLoaderJob. Everything else runs on the main thread.
class AudioSetAsset : public Asset {
public:
    class SoundLoaderJob;

    enum OrderMode : int32_t { kPlaySequentially = 0, kRandomize = 1 };

    static constexpr int32_t kSoundTag = 'SND!';
    static constexpr int32_t kMinPlaySpeedTag = 'MINP';
    static constexpr int32_t kMaxPlaySpeedTag = 'MAXP';
    static constexpr int32_t kMinVolumeTag = 'MINV';
    static constexpr int32_t kMaxVolumeTag = 'MAXV';
    static constexpr int32_t kOrderModeTag = 'PLAY';

    void Init() override;
    // The defaults, keeping the loaded flag: a new audio set file.
    void Reset();
    void DecodeRawData(ByteBuffer& bytes) override;
    void Discard() override;
    bool Loaded() const override { return mLoaded.load(std::memory_order_acquire); }
    // A new ".aset" file owned by the caller, the same for an export.
    ByteBuffer GetRawData(bool forExport) override;

    // Requests every sound with a path, without waiting, so they stay loaded.
    void LoadSounds();
    // index from 0 to the count; the count appends.
    void SetSoundPath(int32_t index, const char* path);
    // index below the count; the cycle starts again.
    void RemoveSoundPath(int32_t index);
    // Keeps the first count paths, or adds empty ones up to count.
    void ResizeSoundPaths(size_t count);
    void CalculateSoundOrder();
    // Null without sounds; otherwise the next sound of the cycle, requested
    // through the database.
    Handle<SoundAsset> GetNextSound();
    float GetNextPitch() const { return DrawBetween(mMinPlaySpeed, mMaxPlaySpeed); }
    float GetNextVolume() const { return DrawBetween(mMinVolume, mMaxVolume); }
    static bool IsFileAnAudioSet(const char* path);

    const std::vector<std::string>& GetSoundPaths() const { return mSoundPaths; }
    const std::vector<int32_t>& GetPlayOrder() const { return mPlayOrder; }
    Handle<SoundAsset> GetSound(size_t index) const;
    int32_t GetOrderMode() const { return mOrderMode; }
    void SetOrderMode(int32_t mode) { mOrderMode = mode; }
    float GetMinPlaySpeed() const { return mMinPlaySpeed; }
    float GetMaxPlaySpeed() const { return mMaxPlaySpeed; }
    void SetPlaySpeedRange(float minimum, float maximum);
    float GetMinVolume() const { return mMinVolume; }
    float GetMaxVolume() const { return mMaxVolume; }
    void SetVolumeRange(float minimum, float maximum);

private:
    void SetDefaults();
    Handle<SoundAsset> RequestSound(const std::string& path) const;
    // Uniform in (min, max] from the C generator; 1 for an empty or reversed range.
    static float DrawBetween(float minimum, float maximum);

    std::vector<std::string> mSoundPaths;     // project-relative, in list order
    std::vector<Handle<SoundAsset>> mSounds;  // parallel to mSoundPaths, held so they stay loaded
    std::vector<int32_t> mPlayOrder;          // indices into mSoundPaths for this cycle; empty: rebuilt on the next play
    int32_t mOrderMode = kPlaySequentially;
    float mMinPlaySpeed = 1.0f;
    float mMaxPlaySpeed = 1.0f;
    float mMinVolume = 1.0f;
    float mMaxVolume = 1.0f;
    size_t mPlayPosition = 0;                 // index into mPlayOrder of the next sound
    std::atomic<bool> mLoaded{false};
};

} // namespace KS
