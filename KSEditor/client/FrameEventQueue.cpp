/*
 * Hands out input events one by one and ends a frame's run early when the next event would hide an
 * earlier one. The held event is the first that the following call looks at, so the order is kept.
 */
#include "client/FrameEventQueue.h"

#include <algorithm>

namespace KS {

FrameEventQueue::FrameEventQueue() : mSource([](SDL_Event& event) { return SDL_PollEvent(&event) != 0; }) {}

int FrameEventQueue::Control(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return int(event.key.keysym.scancode);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Buttons are negative and scancodes positive, so button 1 (-1) cannot be mistaken for
        // scancode 1. Zero means no control is tracked.
        return -int(event.button.button);
    default:
        return 0;
    }
}

bool FrameEventQueue::Next(SDL_Event& event)
{
    if (!mHeld.empty()) {
        event = mHeld.front();
        mHeld.pop_front();
    } else if (!mSource(event)) {
        return false;
    }
    const int control = Control(event);
    const bool release = event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP;
    // A modifier let go after a key's press holds for that key's frame: the shortcut it made is seen whole.
    const bool modifier = event.type == SDL_KEYUP && event.key.keysym.scancode >= SDL_SCANCODE_LCTRL &&
                          event.key.keysym.scancode <= SDL_SCANCODE_RGUI;
    const bool pressAfterMove = event.type == SDL_MOUSEBUTTONDOWN && mMoved;
    // A key pressed and released in one frame would never look down to code that reads state once
    // a frame, so the release waits. A click after motion waits too, letting the new position be
    // seen first.
    if (pressAfterMove || (control != 0 && release && ((modifier && mKeyPressed) ||
                                                       std::find(mPressed.begin(), mPressed.end(), control) !=
                                                           mPressed.end()))) {
        mHeld.push_front(event);
        return false;
    }
    mMoved = mMoved || event.type == SDL_MOUSEMOTION;
    if (control != 0 && !release) {
        mPressed.push_back(control);
        mKeyPressed = mKeyPressed || event.type == SDL_KEYDOWN;
    }
    return true;
}

} // namespace KS
