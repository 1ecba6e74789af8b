#pragma once

#include <cstdint>

#include "scene/GameObject.h"

namespace KS {

class TimeManager;

// This frame's clock deltas for a processor that advances many objects:
// most share one clock, so the last clock looked up is kept.
class FrameClockCache {
public:
    // No time manager: every delta is 0.
    explicit FrameClockCache(TimeManager* time) : mTime(time) {}

    // The scaled delta of the object's clock (its own, else its nearest ancestor's, else clock 0).
    // Inline for an object whose own id decides its clock (a clock of its
    // own, or a root) and the clock asked last: most objects of a frame.
    float Delta(const GameObject& object)
    {
        const uint64_t own = object.GetClockIdentifier();
        if (mHasLast && own == mLastClock && (own != 0 || object.GetParent().Get() == nullptr)) {
            return mLastDelta;
        }
        return LookUpDelta(object);
    }

private:
    float LookUpDelta(const GameObject& object);

    TimeManager* mTime;
    uint64_t mLastClock = 0;
    float mLastDelta = 0.0f;
    bool mHasLast = false;
};

} // namespace KS
