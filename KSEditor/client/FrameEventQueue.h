#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <vector>

namespace KS {

// Hands out one frame's window events in order, holding back a key or
// mouse button's release that follows its press within the same frame
// (and everything after it) for the next one: the UI reads key and button
// state once a frame, so a quick tap, a scripted click or a shortcut typed
// in one go would otherwise never be seen down. A mouse button's press that
// follows a move of the pointer in the same frame waits too: the UI finds
// what lies under the pointer from the frame before, so a jump and a press
// together would press where the pointer was, on whatever lay there.
class FrameEventQueue {
public:
    // Fills the event and answers true while one is waiting; SDL's own queue by default.
    using Source = std::function<bool(SDL_Event&)>;

    FrameEventQueue();
    explicit FrameEventQueue(Source source) : mSource(std::move(source)) {}

    // A new frame's events begin: nothing counts as pressed in it yet.
    void BeginFrame()
    {
        mPressed.clear();
        mKeyPressed = false;
        mMoved = false;
    }
    // The next event of this frame; false when none is left or the next waits for the next frame.
    bool Next(SDL_Event& event);
    // An event taken from elsewhere (a wait for the first one) comes out first.
    void Hold(const SDL_Event& event) { mHeld.push_front(event); }
    bool HasHeld() const { return !mHeld.empty(); }

private:
    // Keys by scan code, mouse buttons as their negated number.
    static int Control(const SDL_Event& event);

    Source mSource;
    std::deque<SDL_Event> mHeld;
    std::vector<int> mPressed;
    bool mKeyPressed = false;  // a key went down in this frame
    bool mMoved = false;       // the pointer moved in this frame
};

} // namespace KS
