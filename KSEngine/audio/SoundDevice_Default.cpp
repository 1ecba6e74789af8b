/*
 * Drives an AudioOutput made by the host's factory, which has to be installed before Start. Start
 * opens a new output with Render as its callback and this object as user data, and Render passes
 * each request on to the callback given to Start. mInitialised is true only while an opened output
 * is held; Stop, Pause and Resume do nothing without it.
 */
#include "audio/SoundDevice_Default.h"

#include <atomic>

#include "core/Log.h"

namespace KS {

namespace {

// Set by the host's main thread at start-up, read when a device starts.
std::atomic<AudioOutput::Factory> sOutputFactory{nullptr};

} // namespace

void SoundDevice_Default::SetOutputFactory(AudioOutput::Factory factory)
{
    sOutputFactory.store(factory, std::memory_order_release);
}

SoundDevice_Default::~SoundDevice_Default()
{
    Stop();
}

bool SoundDevice_Default::Start(int channels, int sampleRate, Callback callback, void* userData)
{
    Stop();
    // Set before Open, as the output's thread may call Render before Open has returned.
    mCallback = callback;
    mUserData = userData;
    AudioOutput::Factory factory = sOutputFactory.load(std::memory_order_acquire);
    if (factory == nullptr) {
        KS_LOG("Sound device not started: the host installed no audio output");
        return false;
    }
    mOutput.reset(factory());
    if (mOutput == nullptr) {
        KS_ERROR("Sound device not started: the host's audio output could not be made");
        return false;
    }
    if (!mOutput->Open(channels, sampleRate, &Render, this)) {
        mOutput.reset();
        return false;
    }
    mInitialised = true;
    return true;
}

void SoundDevice_Default::Stop()
{
    if (mInitialised) {
        // Once Close returns no Render is running, so the output can be deleted.
        mOutput->Close();
        mOutput.reset();
        mInitialised = false;
    }
}

void SoundDevice_Default::Pause()
{
    if (mInitialised) {
        mOutput->Pause();
    }
}

void SoundDevice_Default::Resume()
{
    if (mInitialised) {
        mOutput->Resume();
    }
}

void SoundDevice_Default::Render(void* device, float* output, unsigned frames)
{
    SoundDevice_Default* self = static_cast<SoundDevice_Default*>(device);
    if (self->mCallback != nullptr) {
        self->mCallback(self->mUserData, output, frames);
    }
}

} // namespace KS
