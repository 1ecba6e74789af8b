/*
 * Handles the lookups the inline Delta cannot answer: finds the deciding clock and asks the time
 * manager only when it differs from the last one.
 */
#include "components/FrameClockCache.h"

#include "components/ObjectClock.h"
#include "core/TimeManager.h"

namespace KS {

float FrameClockCache::LookUpDelta(const GameObject& object)
{
    if (mTime == nullptr) {
        return 0.0f;
    }
    const uint64_t clock = FindObjectClockID(object);
    // Clock 0 is a real clock and also the initial mLastClock, so the flag tells an empty cache
    // apart.
    if (!mHasLast || clock != mLastClock) {
        mLastClock = clock;
        mLastDelta = float(mTime->GetClock(clock).delta);
        mHasLast = true;
    }
    return mLastDelta;
}

} // namespace KS
