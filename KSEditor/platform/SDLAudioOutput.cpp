#include "platform/SDLAudioOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <string>

#include <SDL.h>

#include "core/Log.h"
#include "platform/SDLAudioDriver.h"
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

// The opens in progress in the process, for WaitForEveryOpen.
class OpenCount {
public:
    void Begin()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mRunning;
    }
    void End()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        --mRunning;
        mChanged.notify_all();
    }
    void WaitForNone()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mRunning == 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mRunning = 0;
};

OpenCount sOpeners;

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
    mCallback = callback;
    mUserData = userData;
    mChannels = channels;
    mSampleRate = sampleRate;
    mOpening = true;
    sOpeners.Begin();
    SDL_Thread* opener = SDL_CreateThread(&SDLAudioOutput::OpenDevice, "audio open", this);
    if (opener == nullptr) {
        LogFailure(SDL_GetError());
        Settle(0, false);
        Close();
        return false;
    }
    // Waited for through the settled flag: a failed open's driver may take
    // its time to stop, and nothing need wait for that.
    SDL_DetachThread(opener);
    return true;
}

int SDLAudioOutput::OpenDevice(void* output)
{
    std::string error;
    const bool driverHeld = SDLAudioDriver::Acquire(error);
    uint32_t device = 0;
    if (driverHeld) {
        SDLAudioOutput* self = static_cast<SDLAudioOutput*>(output);
        SDL_AudioSpec wanted = {};
        wanted.freq = self->mSampleRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = Uint8(self->mChannels);
        wanted.samples = kPeriodFrames;
        wanted.callback = &Fill;
        wanted.userdata = self;
        SDL_AudioSpec obtained = {};
        // No changes allowed: SDL converts to the hardware's format behind the callback.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            error = SDL_GetError();
        }
    }
    if (device == 0) {
        LogFailure(error.c_str());
    }
    // Settled, the output may go at once: nothing of it is touched afterwards.
    static_cast<SDLAudioOutput*>(output)->Settle(device, driverHeld);
    // A failed open lets the driver go here, off the caller's thread, where
    // stopping it may wait on the driver's own threads.
    if (device == 0 && driverHeld) {
        SDLAudioDriver::Release();
    }
    return 0;
}

void SDLAudioOutput::Settle(uint32_t device, bool driverHeld)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDevice = device;
    mDriverHeld = device != 0 && driverHeld;
    mFailed.store(device == 0, std::memory_order_release);
    if (device != 0) {
        if (!mPaused) {
            SDL_PauseAudioDevice(mDevice, 0);
        }
        sFailureLogged.store(false);
    }
    mOpening = false;
    sOpeners.End();
    mSettled.notify_all();
}

bool SDLAudioOutput::WaitForOpen()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mSettled.wait(lock, [this] { return !mOpening; });
    return mDevice != 0;
}

void SDLAudioOutput::WaitForEveryOpen()
{
    sOpeners.WaitForNone();
}

void SDLAudioOutput::Close()
{
    WaitForOpen();
    if (mDevice != 0) {
        // Waits for a running callback to return.
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
    }
    if (mDriverHeld) {
        SDLAudioDriver::Release();
        mDriverHeld = false;
    }
    mPaused = false;
    mFailed.store(false, std::memory_order_release);
    mCallback = nullptr;
    mUserData = nullptr;
    mChannels = 0;
    mSampleRate = 0;
}

void SDLAudioOutput::Pause()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPaused = true;
    if (mDevice != 0) {
        // Takes the device lock, so no callback runs once it returns.
        SDL_PauseAudioDevice(mDevice, 1);
    }
}

void SDLAudioOutput::Resume()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPaused = false;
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
