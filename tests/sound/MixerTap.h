#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/SoundDevice_Default.h"
#include "platform/SDLAudioOutput.h"

// The SDL audio output with an ear on it: every block the mixer hands to SDL
// is copied, so a test reads what a player would hear.
class MixerTap : public KS::AudioOutput {
public:
    MixerTap() = default;
    ~MixerTap() override { Close(); }

    // One stereo frame of what was heard.
    struct Frame {
        float left = 0.0f;
        float right = 0.0f;
    };

    // While it lives, every sound device plays through a tap on SDL's dummy
    // driver, which needs no sound card and pulls blocks in real time.
    class Installed {
    public:
        Installed()
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            KS::SoundDevice_Default::SetOutputFactory(&Create);
        }
        ~Installed() { KS::SoundDevice_Default::SetOutputFactory(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
    // The tap open now; null when no device plays.
    static MixerTap* Current() { return sCurrent; }

    bool Open(int channels, int sampleRate, RenderCallback callback, void* userData) override
    {
        mCallback = callback;
        mUserData = userData;
        if (!mOutput.Open(channels, sampleRate, &Render, this)) {
            return false;
        }
        sCurrent = this;
        return true;
    }
    void Close() override
    {
        mOutput.Close();
        if (sCurrent == this) {
            sCurrent = nullptr;
        }
    }
    bool Failed() const override { return mOutput.Failed(); }
    void Pause() override { mOutput.Pause(); }
    void Resume() override { mOutput.Resume(); }

    // The frames of the next count blocks the mixer makes, in order; empty
    // when they do not come within the guard time.
    std::vector<Frame> Listen(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const uint64_t start = mWritten;
        const int until = mBlocks + count;
        if (!mArrived.wait_for(lock, kGuard, [&] { return mBlocks >= until; })) {
            return {};
        }
        return CopySince(start);
    }
    // The last frames frames heard, up to a second and a half.
    std::vector<Frame> Recent(uint64_t frames)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return CopySince(mWritten > frames ? mWritten - frames : 0);
    }
    // What plays steadily now: the last of three blocks, so a volume change
    // ramped across the first has settled.
    Frame Level()
    {
        std::vector<Frame> heard = Listen(3);
        return heard.empty() ? Frame{-9.0f, -9.0f} : heard.back();
    }

private:
    static constexpr std::chrono::seconds kGuard{20};
    static constexpr uint64_t kRingFrames = 72000;

    // The caller holds the mutex.
    std::vector<Frame> CopySince(uint64_t start) const
    {
        start = std::max(start, mWritten > kRingFrames ? mWritten - kRingFrames : 0);
        std::vector<Frame> frames;
        frames.reserve(size_t(mWritten - start));
        for (uint64_t n = start; n < mWritten; ++n) {
            frames.push_back(mRing[n % kRingFrames]);
        }
        return frames;
    }

    static KS::AudioOutput* Create() { return new MixerTap(); }
    static void Render(void* self, float* output, unsigned frames)
    {
        auto* tap = static_cast<MixerTap*>(self);
        tap->mCallback(tap->mUserData, output, frames);
        std::lock_guard<std::mutex> lock(tap->mMutex);
        for (unsigned frame = 0; frame < frames; ++frame) {
            tap->mRing[tap->mWritten++ % kRingFrames] = Frame{output[frame * 2], output[frame * 2 + 1]};
        }
        ++tap->mBlocks;
        tap->mArrived.notify_all();
    }

    static inline MixerTap* sCurrent = nullptr;

    KS::SDLAudioOutput mOutput;
    RenderCallback mCallback = nullptr;
    void* mUserData = nullptr;
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<Frame> mRing = std::vector<Frame>(kRingFrames);  // the last frames heard
    uint64_t mWritten = 0;  // frames heard since the tap opened
    int mBlocks = 0;
};
