#pragma once

namespace KS {

// The host's audio stream as the engine's sound device drives it. The
// platform layer implements it (SDL on Linux), so the engine never includes
// an audio API.
class AudioOutput {
public:
    // Fills frames interleaved float frames by adding to them; the buffer
    // arrives silent. Runs on the output's own thread.
    using RenderCallback = void (*)(void* userData, float* output, unsigned frames);
    // A new output owned by the caller, or null when none can be made.
    using Factory = AudioOutput* (*)();

    virtual ~AudioOutput() = default;

    // Opens the default output device with float samples and starts it. False,
    // with a log line, when that fails; nothing is then left open. An output
    // may also open behind the call and return true at once: no callback
    // runs before the device plays, and a failure shows later in Failed.
    virtual bool Open(int channels, int sampleRate, RenderCallback callback, void* userData) = 0;
    // True once an Open that returned true did not open after all, with a log
    // line; nothing then calls back. Any thread.
    virtual bool Failed() const { return false; }
    // Stops and releases the stream. When it returns the callback is not
    // running and never runs again. Nothing happens when not open.
    virtual void Close() = 0;
    // Stop and restart the stream without releasing it; when Pause returns the
    // callback is not running. Nothing happens when not open.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

} // namespace KS
