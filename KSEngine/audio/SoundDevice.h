#pragma once

#include "audio/AudioOutput.h"

namespace KS {

// The engine's audio output: one playback stream that keeps asking a mixer
// callback for interleaved 32-bit float frames. Main thread only; the callback
// runs on the device's thread.
class SoundDevice {
public:
    // Adds frames interleaved float frames into output, which arrives silent.
    using Callback = AudioOutput::RenderCallback;

    // A new SoundDevice_Default, not started; the caller deletes it.
    static SoundDevice* Create();

    virtual ~SoundDevice() = default;

    // True once the stream plays or opens behind the call; false, with a log
    // line, on any failure.
    virtual bool Start(int channels, int sampleRate, Callback callback, void* userData) = 0;
    // True once a started stream turned out not to open; nothing then calls back.
    virtual bool Failed() const = 0;
    // When it returns the callback is not running and never runs again.
    virtual void Stop() = 0;
    // Freeze and continue the stream; no-ops while not started.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

} // namespace KS
