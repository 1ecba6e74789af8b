/*
 * Turns SDL events into two marks the run loop collects later: a finished drop and a renderer
 * reset. Files gather in mIncoming and move to mDrop when the drop completes; TakeDrop and
 * TakeReset clear the marks, not the files.
 */
#include "client/WindowDelegate.h"

#include <SDL.h>

namespace KS {

bool WindowDelegate::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_DROPBEGIN:
        mIncoming.clear();
        return true;
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
            mIncoming.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
        }
        return true;
    case SDL_DROPTEXT:
        // Dropped text comes in the same field as a file name and is likewise the receiver's to
        // free.
        SDL_free(event.drop.file);
        return true;
    case SDL_DROPCOMPLETE:
        // A drop without files changes nothing.
        if (!mIncoming.empty()) {
            // The swap leaves the previous drop's files in mIncoming, so it is cleared next.
            mDrop.files.swap(mIncoming);
            mIncoming.clear();
            if (!mPointer || !mPointer(mDrop.x, mDrop.y)) {
                mDrop.x = mLastX;
                mDrop.y = mLastY;
            }
            // Two drops completed before a TakeDrop leave only the later one.
            mDropWaiting = true;
        }
        return true;
    case SDL_MOUSEMOTION:
        TrackPointer(event.motion.x, event.motion.y);
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TrackPointer(event.button.x, event.button.y);
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            mResetWaiting = true;
        }
        return false;
    case SDL_DISPLAYEVENT:
        mResetWaiting = true;
        return false;
    default:
        return false;
    }
}

void WindowDelegate::TrackPointer(int x, int y)
{
    mLastX = float(x);
    mLastY = float(y);
}

bool WindowDelegate::TakeDrop(Drop& drop)
{
    if (!mDropWaiting) {
        return false;
    }
    mDropWaiting = false;
    drop = mDrop;
    return true;
}

bool WindowDelegate::TakeReset()
{
    const bool waiting = mResetWaiting;
    mResetWaiting = false;
    return waiting;
}

} // namespace KS
