#pragma once

#include <cstdint>
#include <deque>

#include "platform/SDLInputTranslator.h"

namespace KS {

// Holds a window's input events until the frames they belong to. The engine
// keeps one state of each mouse button and key per frame, so a press and a
// release inside one frame would cancel out: each frame takes the events in
// order up to the first that changes a button or key already changed in it,
// and the rest wait for the next frame.
class HostInputQueue {
public:
    void Push(const HostInputEvent& event) { mPending.push_back(event); }
    // Sends this frame's share through the host interface.
    void SendFrame();
    bool Empty() const { return mPending.empty(); }

private:
    std::deque<HostInputEvent> mPending;
};

} // namespace KS
