#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "audio/AudioOutput.h"

namespace KS {

// The engine's audio output on an SDL2 playback device: the system's default
// output, 32-bit float samples, SDL converting to whatever the hardware takes.
// The device opens on a thread of its own, so a start never waits on
// the sound system (without a sound card SDL's ALSA driver takes tens of
// milliseconds to fail, then its hot-plug thread's sleep to stop). Each open
// output holds the process's SDL audio driver.
class SDLAudioOutput : public AudioOutput {
public:
    // Makes every sound device the engine starts from now on play through SDL.
    static void Install();
    static AudioOutput* Create();
    // Blocks until every output's open has opened or failed, for a caller
    // that must know before it goes on.
    static void WaitForEveryOpen();

    ~SDLAudioOutput() override;

    // False, with a log line, for a channel count or rate it cannot take; else
    // true at once, the device opening behind it.
    bool Open(int channels, int sampleRate, RenderCallback callback, void* userData) override;
    bool Failed() const override { return mFailed.load(std::memory_order_acquire); }
    // Blocks until the device of the last Open has opened or failed; true when it plays.
    bool WaitForOpen();
    void Close() override;
    void Pause() override;
    void Resume() override;

private:
    // The opener thread's entry, output the SDLAudioOutput.
    static int OpenDevice(void* output);
    // Records what the open gave (device 0: it failed) and wakes the waiters.
    void Settle(uint32_t device, bool driverHeld);
    // SDL's callback on its audio thread: silences the buffer, then lets the engine add to it.
    static void Fill(void* output, uint8_t* stream, int length);

    // Guards what the opener thread hands over, up to mOpening.
    std::mutex mMutex;
    std::condition_variable mSettled;  // mOpening became false
    bool mOpening = false;             // between Open and the opener's result
    uint32_t mDevice = 0;              // SDL's device id; 0 while not open
    bool mPaused = false;              // asked for while opening: the device then opens paused
    bool mDriverHeld = false;          // the open device holds the driver, let go on Close
    std::atomic<bool> mFailed{false};
    RenderCallback mCallback = nullptr;
    void* mUserData = nullptr;
    int mChannels = 0;
    int mSampleRate = 0;
};

} // namespace KS
