#pragma once

#include <cstdint>

namespace KS {

class GameObject;
class TimeManager;

// This frame's clock deltas for a processor that advances many objects:
// most share one clock, so the last clock looked up is kept.
class FrameClockCache {
public:
    // No time manager: every delta is 0.
    explicit FrameClockCache(TimeManager* time) : mTime(time) {}

    // The scaled delta of the object's clock (its own, else its nearest ancestor's, else clock 0).
    float Delta(const GameObject& object);

private:
    TimeManager* mTime;
    uint64_t mLastClock = 0;
    float mLastDelta = 0.0f;
    bool mHasLast = false;
};

} // namespace KS
