#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "assets/SoundAsset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "audio/SoundDecoder.h"
#include "audio/SoundDevice.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"

namespace KS {

// The sounds of one running game: 32 channels, each playing one sound with
// its own volume, pitch, fade, pause, looping and follow-on sound, mixed into
// the output device's stereo stream. Three sample types each have a volume
// under one master volume; named exclusive channels keep one piece of music
// or one voice playing at a time, cross-fading when it changes.
//
// Every operation belongs to the main thread except MixAllChannels, which the
// device's thread calls. No lock is taken: a slot's atomic state hands it
// over. The main thread fills a free or queued slot before publishing it; a
// playing slot's decoder, buffer and read position belong to the mixer until
// it marks the slot finished, and the main thread then releases it.
class SoundManager : public Object {
public:
    enum SampleType : int32_t { kSoundEffect = 0, kMusic = 1, kVoice = 2 };
    static constexpr int32_t kSampleTypeCount = 3;
    static const char* const sSampleTypeNames[kSampleTypeCount];

    enum SampleState : int32_t { kFree = 0, kQueued = 1, kPlaying = 2, kFinished = 3 };

    // Music and voice lines share exclusive channel 0 and hand it over in
    // kMusicHandOverSeconds; text boxes speak their voice-over lines on 1.
    static constexpr int32_t kMusicExclusive = 0;
    static constexpr int32_t kVoiceOverExclusive = 1;
    static constexpr float kMusicHandOverSeconds = 0.5f;

    static constexpr int32_t kChannelCount = 32;
    static constexpr uint32_t kBufferFrames = 256;
    static constexpr int32_t kOutputChannels = SoundDecoder::kChannels;
    static constexpr int32_t kSampleRate = SoundDecoder::kSampleRate;

    // Starts the output device with the mixer's callback; without a device the
    // sounds are allocated and updated but never mixed.
    void Init() override;
    // Stops every channel and the device, then frees every slot.
    void Shutdown() override;

    // Channel numbers are 0-31; a number outside that range does nothing and
    // answers false or -1.

    // The playing channel, or -1 (with a log line) when the table is full or
    // the sound cannot be decoded.
    int32_t Play(const Handle<SoundAsset>& sound, SampleType type);
    // The lowest free slot, its decoder opened on the sound and every field
    // reset, still free for the caller to publish; -1 like Play.
    int32_t AllocateChannel(const Handle<SoundAsset>& sound, SampleType type);
    // The new channel that starts on the exact frame at which channel ends;
    // at once when channel has already ended. -1 like Play.
    int32_t SetNextSound(const Handle<SoundAsset>& sound, int32_t channel, SampleType type);
    // A queued channel is released at once; any other stops in the next
    // mixed block, or at once without a started device. Its queued follow-on
    // goes with it.
    void Stop(int32_t channel);
    void StopAll();
    // Only for a channel the mixer no longer plays (free, queued and claimed, or finished).
    void ReleaseChannel(int32_t channel);
    void ClearExclusiveChannel(int32_t channel);
    bool Playing(int32_t channel) const;
    // kFree .. kFinished; -1 for a number outside 0-31.
    int32_t GetState(int32_t channel) const;
    // Grows each time the channel is handed to a new sound, so a holder can tell
    // its own sound from a later one on the same channel; 0 for a number outside 0-31.
    uint32_t GetGeneration(int32_t channel) const;
    void Pause(int32_t channel);
    void Resume(int32_t channel);
    bool Paused(int32_t channel) const;
    void SetLooping(int32_t channel, bool looping);

    // Volumes and pitch are read through their references every Update, so a
    // reference bound to a variable follows it.
    void SetVolume(int32_t channel, const ValueReference& volume);
    void SetTargetVolume(int32_t channel, const ValueReference& target);
    void SetPitch(int32_t channel, const ValueReference& pitch);
    void SetMasterVolume(const ValueReference& volume);
    void SetSampleTypeVolume(SampleType type, const ValueReference& volume);
    // seconds > 0 fades over that time, 0 sets the volume at once, < 0 does nothing.
    void FadeToVolume(int32_t channel, const ValueReference& target, float seconds);
    // Only for two different playing channels: from fades to 0 and stops, to
    // fades to target.
    void CrossFade(int32_t from, int32_t to, const ValueReference& target, float seconds);

    // Exclusive channels 0 and 1 are unnamed; a name gets the next index
    // (2 upward) on first use and keeps it.
    int32_t GetExclusiveChannel(const char* name);
    // Plays the sound on the exclusive channel, cross-fading from what played
    // there; answers the channel now on it (-1 for an unknown index).
    int32_t PlayExclusive(const Handle<SoundAsset>& sound, SampleType type, int32_t exclusive, float seconds);
    // PlayExclusive for a holder: only a channel started by this call, -1 when
    // the new sound did not start (the slot then keeps what it played).
    int32_t StartExclusive(const Handle<SoundAsset>& sound, SampleType type, int32_t exclusive, float seconds);
    // The channel on an exclusive channel; -1 when it is empty or unknown.
    int32_t GetExclusiveSlotChannel(int32_t exclusive) const;
    // Fades the exclusive channel's sound out and stops it; the entry is empty at once.
    void StopExclusive(int32_t exclusive, float seconds);

    // Once per frame with the root's frame delta: retires finished channels,
    // refreshes volumes and pitches from their references and runs fades.
    void Update();
    void RetireFinishedSamples();

    // The host's pause and resume of all sound; without a started device they
    // hold and free the silent mixing instead.
    void PauseAllSound();
    void ResumeAllSound();
    // Between PauseAllSound and ResumeAllSound.
    bool IsAllSoundPaused() const { return mSilentlyPaused; }
    // A device that opens behind its start counts as started until it fails:
    // no callback has run then, so silent mixing takes over cleanly.
    bool DeviceStarted() const { return mDeviceStarted && !mDevice->Failed(); }

    // The device callback: user is the manager.
    static void MixCallback(void* user, float* out, unsigned frames);
    // Adds every playing channel into out (frames interleaved stereo frames)
    // and clamps the result to [-1, 1]. Device thread; allocates nothing.
    void MixAllChannels(float* out, unsigned frames);

    // A new owned MP3 encoding of the sound; empty when it cannot be decoded.
    // Needs no manager.
    static ByteBuffer EncodeAsMP3(const Handle<SoundAsset>& sound);

private:
    // One channel slot.
    struct Sample {
        Handle<SoundAsset> sound;  // null while free
        SoundDecoder decoder;
        ValueReference volume;        // the constant 1.0 when allocated
        ValueReference targetVolume;  // where a fade heads
        float fadeRate = 0.0f;        // volume units per second; 0: no fade
        int32_t sampleType = kSoundEffect;
        ValueReference pitch;          // playback speed factor
        float lastGain = -1.0f;        // gain at the end of the last mixed block; -1 before the first
        bool stopWhenFaded = false;    // stop once a fade has brought the volume to 0
        uint32_t generation = 0;       // allocations of this slot so far; main thread only
        float readFraction = 0.0f;     // [0, 1): between the buffered frame at readIndex and the next
        bool sourceEnded = false;      // the decoder has no more frames
        uint32_t framesBuffered = 0;
        uint32_t readIndex = 0;        // the current frame in buffer
        float buffer[kBufferFrames * kOutputChannels] = {};  // interleaved left, right
        std::atomic<int32_t> state{kFree};
        std::atomic<bool> stop{false};  // a stop request to the mixer
        std::atomic<bool> paused{false};
        std::atomic<bool> looping{false};
        std::atomic<int32_t> next{-1};           // the channel to start when this one ends; -1 for none
        std::atomic<float> mixVolume{1.0f};      // volume clamped to 0..1, as the mixer uses it
        std::atomic<float> mixPitch{1.0f};       // pitch, at least 0, as the mixer uses it
    };

    // A follow-on channel to start at a frame offset within the block being mixed.
    struct PendingStart {
        int32_t channel;
        unsigned offset;
    };
    struct PendingStarts {
        PendingStart entries[kChannelCount];
        int32_t count = 0;
    };

    static bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kChannelCount; }
    static float Clamp01(double value);

    // Only while no device mixes.
    void FreeAllSlots();
    void Step(float seconds);
    // Without a device: mixes the frame's time into a buffer nobody hears, so
    // sounds still end and what is queued behind them starts.
    void MixSilently(float seconds);
    void RunFade(Sample& sample, float seconds);
    // Releases channel when it is still queued; false when the mixer has started it.
    bool ReleaseIfQueued(int32_t channel);
    // Clears every follow-on link to channel, so a stale one cannot start it later.
    void UnlinkFollower(int32_t channel);

    // Mixer (device thread).
    float GainOf(const Sample& sample, float master) const;
    // Mixes frames frames of sample; the frames mixed, fewer when the sound ended.
    unsigned MixChannel(Sample& sample, float* out, unsigned frames, float master);
    unsigned MixPCMFrames(Sample& sample, float* out, unsigned frames, float startGain, float endGain);
    bool AdvanceSource(Sample& sample, uint32_t frames);
    // Marks sample finished at offset and records its follow-on as a pending start.
    void FinishSample(Sample& sample, unsigned offset, PendingStarts& pending);

    Sample mChannels[kChannelCount];
    std::unique_ptr<SoundDevice> mDevice;
    bool mDeviceStarted = false;
    bool mSilentlyPaused = false;
    double mSilentFrames = 0.0;  // the part of a sample frame owed to the next silent mix
    std::vector<int32_t> mExclusiveChannels;  // the channel on each exclusive channel, or -1
    std::map<Handle<StringObject>, int32_t, StringObject::Comparator> mExclusiveNames;  // name -> index
    std::atomic<float> mTypeVolumes[kSampleTypeCount] = {};
    std::atomic<float> mMasterVolume{1.0f};
    Handle<StringObject> mNameScratch;
    ValueReference mMasterVolumeReference;
    ValueReference mTypeVolumeReferences[kSampleTypeCount];
};

} // namespace KS
