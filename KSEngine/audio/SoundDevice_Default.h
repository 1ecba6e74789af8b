#pragma once

#include <memory>

#include "audio/AudioOutput.h"
#include "audio/SoundDevice.h"

namespace KS {

// The sound device on the host's audio output for the system's default
// device. The host installs the factory of its output once at start-up;
// without one every Start fails and the game stays silent.
class SoundDevice_Default : public SoundDevice {
public:
    // Process-wide; null removes the output. Devices started before keep theirs.
    static void SetOutputFactory(AudioOutput::Factory factory);

    ~SoundDevice_Default() override;

    bool Start(int channels, int sampleRate, Callback callback, void* userData) override;
    bool Failed() const override { return mInitialised && mOutput->Failed(); }
    void Stop() override;
    void Pause() override;
    void Resume() override;

private:
    // The output's callback: hands the buffer to the stored callback.
    static void Render(void* device, float* output, unsigned frames);

    std::unique_ptr<AudioOutput> mOutput;
    bool mInitialised = false;  // between a successful Start and Stop
    Callback mCallback = nullptr;
    void* mUserData = nullptr;
};

} // namespace KS
