/*
 * Starts and stops SDL's audio driver by a count of holders. The mutex stays locked through both,
 * so an Acquire during the last Release waits until the driver has stopped.
 */
#include "platform/SDLAudioDriver.h"

#include <mutex>

#include <SDL.h>

namespace KS {

namespace {

std::mutex sMutex;
int sHolders = 0;  // guarded by sMutex

} // namespace

bool SDLAudioDriver::Acquire(std::string& error)
{
    std::lock_guard<std::mutex> lock(sMutex);
    if (sHolders == 0 && SDL_AudioInit(nullptr) != 0) {
        error = SDL_GetError();
        return false;
    }
    ++sHolders;
    return true;
}

void SDLAudioDriver::Release()
{
    std::lock_guard<std::mutex> lock(sMutex);
    // A Release with no holder does nothing, so the count never drops below zero.
    if (sHolders > 0 && --sHolders == 0) {
        SDL_AudioQuit();
    }
}

} // namespace KS
