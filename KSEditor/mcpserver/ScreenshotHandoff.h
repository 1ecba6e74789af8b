#pragma once

#include <chrono>
#include <string>

namespace KS {

// The screenshot tool's slot: its request thread waits here while the main
// thread captures the picture. The render system answers its captures in
// the order it took them on, so each one taken is numbered and only the
// newest request's capture fills the slot: a capture arriving after its
// call gave up is dropped, never taken for a later call's picture.
// Stopping the server releases the waiter, or the protocol server's stop
// would wait for it for ever.
class ScreenshotHandoff {
public:
    static constexpr std::chrono::seconds kDeadline{10};

    enum class Outcome {
        kPicture,
        kTimedOut,        // no capture within the deadline
        kEncodingFailed,  // the capture came but could not be made a PNG
        kShuttingDown,    // released by the server's stop
    };

    // Main thread, as a capture is asked for: the slot empties and waits for none.
    static void Begin();
    // Main thread, once the render system took that capture on: the slot waits for it.
    static void Requested();
    // Main thread, for each capture the render system answers, in order:
    // whether it is the one the slot waits for (the others are dropped).
    static bool IsAwaited();
    // Main thread: the awaited capture as base64 PNG text, or its encoding failed.
    static void Deliver(std::string base64);
    static void FailEncoding();
    // Request thread: until the slot is filled, released or the deadline has passed.
    static Outcome Wait(std::string& base64);
    // Fails whatever is waiting, until the next Begin.
    static void Release();
    // Tests shorten the deadline; the default is kDeadline.
    static void SetDeadline(std::chrono::milliseconds deadline);
};

} // namespace KS
