#pragma once

#include <string>

namespace KS {

// The screenshot tool's hand-off: its request thread waits here while the
// main thread captures the picture. Stopping the server releases the waiter
// with an error, or the protocol server's stop would wait for it for ever.
class ScreenshotHandoff {
public:
    // Main thread, as the capture is asked for: nothing is ready yet.
    static void Begin();
    // Main thread: the picture as base64 PNG text, or a failure.
    static void Deliver(std::string base64);
    static void Fail();
    // Request thread: true with the picture once delivered; false once failed or released.
    static bool Wait(std::string& base64);
    // Fails whatever is waiting.
    static void Release() { Fail(); }
};

} // namespace KS
