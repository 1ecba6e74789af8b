#include "platform/SDLAudioOutput.h"

#include <atomic>
#include <cstring>

#include <SDL.h>

#include "core/Log.h"
#include "audio/SoundDevice_Default.h"

namespace KS {

namespace {

// About 21 ms at 48 kHz: short enough for sounds to start promptly, long
// enough for a loaded machine to keep up.
constexpr Uint16 kPeriodFrames = 1024;
constexpr int kMaximumChannels = 8;

// A machine without a sound card fails every open the same way: the first
// failure is logged, later ones are not, however many roots start sound,
// until an open succeeds or the output is installed again.
std::atomic<bool> sFailureLogged{false};

void LogFailure(const char* reason)
{
    if (!sFailureLogged.exchange(true)) {
        KS_ERROR("Audio output not opened: %s (the game plays silent)", reason);
    }
}

} // namespace

void SDLAudioOutput::Install()
{
    sFailureLogged.store(false);
    SoundDevice_Default::SetOutputFactory(&Create);
}

AudioOutput* SDLAudioOutput::Create()
{
    return new SDLAudioOutput();
}

SDLAudioOutput::~SDLAudioOutput()
{
    Close();
}

bool SDLAudioOutput::Open(int channels, int sampleRate, RenderCallback callback, void* userData)
{
    Close();
    if (channels < 1 || channels > kMaximumChannels || sampleRate < 1 || callback == nullptr) {
        KS_ERROR("Audio output not opened: %d channels at %d Hz", channels, sampleRate);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogFailure(SDL_GetError());
        return false;
    }
    mSubsystemHeld = true;
    mCallback = callback;
    mUserData = userData;
    mChannels = channels;

    SDL_AudioSpec wanted = {};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Uint8(channels);
    wanted.samples = kPeriodFrames;
    wanted.callback = &Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained = {};
    // No changes allowed: SDL converts to the hardware's format behind the callback.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (mDevice == 0) {
        LogFailure(SDL_GetError());
        Close();
        return false;
    }
    SDL_PauseAudioDevice(mDevice, 0);
    sFailureLogged.store(false);
    return true;
}

void SDLAudioOutput::Close()
{
    if (mDevice != 0) {
        // Waits for a running callback to return.
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
    }
    if (mSubsystemHeld) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSubsystemHeld = false;
    }
    mCallback = nullptr;
    mUserData = nullptr;
    mChannels = 0;
}

void SDLAudioOutput::Pause()
{
    if (mDevice != 0) {
        // Takes the device lock, so no callback runs once it returns.
        SDL_PauseAudioDevice(mDevice, 1);
    }
}

void SDLAudioOutput::Resume()
{
    if (mDevice != 0) {
        SDL_PauseAudioDevice(mDevice, 0);
    }
}

void SDLAudioOutput::Fill(void* output, uint8_t* stream, int length)
{
    SDLAudioOutput* self = static_cast<SDLAudioOutput*>(output);
    std::memset(stream, 0, size_t(length));
    unsigned frames = unsigned(size_t(length) / (sizeof(float) * size_t(self->mChannels)));
    self->mCallback(self->mUserData, reinterpret_cast<float*>(stream), frames);
}

} // namespace KS
