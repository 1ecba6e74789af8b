/*
 * Paces frames against an absolute deadline moved one period per call, so a slightly long sleep
 * does not add up over later frames.
 */
#include "platform/FramePacer.h"

#include <thread>

namespace KS {

FramePacer::FramePacer(double framesPerSecond) : mNext(Clock::now())
{
    if (framesPerSecond > 0.0) {
        // 50 frames a second gives 20 ms.
        mPeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
    }
}

void FramePacer::EndFrame()
{
    if (mPeriod == Clock::duration::zero()) {
        return;
    }
    mNext += mPeriod;
    const Clock::time_point now = Clock::now();
    if (mNext <= now) {
        mNext = now;
        return;
    }
    std::this_thread::sleep_until(mNext);
}

} // namespace KS
