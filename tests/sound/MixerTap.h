#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/SoundDevice_Default.h"
#include "platform/SDLAudioOutput.h"

// The SDL audio output with an ear on it: every block the mixer hands to SDL
// is copied, so a test reads what a player would hear. While a tap is
// installed every sound device plays through one; run under SDL's dummy
// driver, which needs no sound card and pulls blocks in real time.
class MixerTap : public KS::AudioOutput {
public:
    MixerTap() = default;
    ~MixerTap() override { Close(); }

    // One stereo frame of what was heard.
    struct Frame {
        float left = 0.0f;
        float right = 0.0f;
    };

    static void Install() { KS::SoundDevice_Default::SetOutputFactory(&Create); }
    static void Uninstall() { KS::SoundDevice_Default::SetOutputFactory(nullptr); }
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
    void Pause() override { mOutput.Pause(); }
    void Resume() override { mOutput.Resume(); }

    // The frames of the next count blocks the mixer makes, in order; empty
    // when they do not come within the guard time.
    std::vector<Frame> Listen(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mHeard.clear();
        mListening = true;
        const int until = mBlocks + count;
        const bool heard = mArrived.wait_for(lock, kGuard, [&] { return mBlocks >= until; });
        mListening = false;
        return heard ? mHeard : std::vector<Frame>();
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

    static KS::AudioOutput* Create() { return new MixerTap(); }
    static void Render(void* self, float* output, unsigned frames)
    {
        auto* tap = static_cast<MixerTap*>(self);
        tap->mCallback(tap->mUserData, output, frames);
        std::lock_guard<std::mutex> lock(tap->mMutex);
        for (unsigned frame = 0; tap->mListening && frame < frames; ++frame) {
            tap->mHeard.push_back(Frame{output[frame * 2], output[frame * 2 + 1]});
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
    std::vector<Frame> mHeard;  // since the running Listen began
    bool mListening = false;
    int mBlocks = 0;
};
