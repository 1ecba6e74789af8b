#pragma once

#include <chrono>

namespace KS {

// Holds a window's frames to a rate of ours where the display's swap does
// not: each frame ends no sooner than one period after the last, by sleeping.
// A frame that ran late starts the count again rather than hurrying the next.
class FramePacer {
public:
    // At most framesPerSecond frames a second; 0 or less holds nothing back.
    explicit FramePacer(double framesPerSecond);

    // Sleeps until the current frame's period is over.
    void EndFrame();

private:
    using Clock = std::chrono::steady_clock;

    Clock::duration mPeriod{};  // zero: uncapped
    Clock::time_point mNext;
};

} // namespace KS
