#pragma once

#include <cstdint>

#include "audio/AudioOutput.h"

namespace KS {

// The engine's audio output on an SDL2 playback device: the system's default
// output, 32-bit float samples, SDL converting to whatever the hardware takes.
// Each open output holds a reference on SDL's audio subsystem.
class SDLAudioOutput : public AudioOutput {
public:
    // Makes every sound device the engine starts from now on play through SDL.
    static void Install();
    static AudioOutput* Create();

    ~SDLAudioOutput() override;

    bool Open(int channels, int sampleRate, RenderCallback callback, void* userData) override;
    void Close() override;
    void Pause() override;
    void Resume() override;

private:
    // SDL's callback on its audio thread: silences the buffer, then lets the engine add to it.
    static void Fill(void* output, uint8_t* stream, int length);

    uint32_t mDevice = 0;             // SDL's device id; 0 while not open
    bool mSubsystemHeld = false;      // this output holds a reference on SDL's audio subsystem
    RenderCallback mCallback = nullptr;
    void* mUserData = nullptr;
    int mChannels = 0;
};

} // namespace KS
