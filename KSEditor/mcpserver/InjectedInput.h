#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// One synthetic event for the running game, as an agent's submit_input asks.
struct InjectedInput {
    bool isMouse = false;
    bool down = false;     // a press; false: a release
    uint64_t keyMask = 0;  // the input manager's key bits (a virtual button's may be several); 0 for the mouse
    int32_t mouseButton = 0;  // 0 left, 1 right; 0 for a key
    float x = 0.0f;        // stage coordinates; 0 for a key
    float y = 0.0f;
};

// A release counted down once per update; sent on the update where it reaches 1.
struct InjectedRelease {
    static constexpr int32_t kTapFrames = 4;
    int32_t framesLeft = kTapFrames;
    InjectedInput event;
};

// Feeds the event to the running game's input as the hardware would, a
// mouse event at its stage point; false when the game has no input to take it.
bool SendInjectedInput(const InjectedInput& event);

// The events waiting for the next update and the tap releases counting
// down. Both are the main thread's alone: queueing from any other thread
// throws -32603 instead of racing the frame.
class InjectedInputQueue {
public:
    static void Queue(const InjectedInput& event);
    // The press now and its release InjectedRelease::kTapFrames updates on, so the game holds it three frames.
    static void QueueTap(const InjectedInput& press);
    // The input phase of an update: outside play everything waiting is
    // dropped; from an event the game's input cannot take, it all waits.
    static void Deliver(bool playing);
    static bool IsEmpty() { return sToSend.empty() && sReleases.empty(); }

private:
    static std::vector<InjectedInput> sToSend;
    static std::vector<InjectedRelease> sReleases;
};

} // namespace KS
