#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "core/Object.h"

namespace KS {

// Frame counter, frame delta, game seconds and the game clocks of one root.
// Main thread only, except the two static clock functions.
class TimeManager : public Object {
public:
    struct Clock {
        double time = 0.0;   // seconds accumulated
        double delta = 0.0;  // seconds of the last frame, already scaled
        float scale = 1.0f;
    };

    // Tests replace the monotonic source to measure deltas without sleeping; null restores it.
    using NanosecondsSource = uint64_t (*)();
    static void SetNanosecondsSourceForTests(NanosecondsSource source);

    // Compiled expressions stop pointing at the clocks of a time manager that goes.
    ~TimeManager() override;
    void Init() override;

    void NextFrame();
    // A paused frame: the counter moves, time stands still.
    void AdvanceFrameButNotTime();

    float SecondsSinceStart() const { return mGameSeconds; }
    // Monotonic time of the last frame step since Init.
    float RealTimeSecondsSinceStart() const;

    int32_t GetFrameNumber() const { return mFrameNumber; }
    float GetFrameDelta() const { return mFrameDelta; }
    // 0 or less measures the delta in real time.
    void SetFixedDelta(float seconds) { mFixedDelta = seconds; }
    float GetFixedDelta() const { return mFixedDelta; }

    // Creates the clock, or resets an existing one.
    void RegisterClock(uint64_t clockID);
    void RemoveClock(uint64_t clockID);
    // Leaves only clock 0, fresh.
    void ClearClocks();
    // An id without a clock answers clock 0.
    Clock& GetClock(uint64_t clockID);
    bool HasClock(uint64_t clockID) const { return mClocks.count(clockID) != 0; }
    size_t GetClockCount() const { return mClocks.size(); }
    void SetTimeScale(uint64_t clockID, float scale);

    static uint64_t Nanoseconds();
    static int64_t SecondsSinceEpoch();
    // Grows whenever a time manager is destroyed: one found while it stands
    // still is alive, so callers keep a pointer without checking its id.
    // Inline: every change stamp of a moving object reads it.
    static uint64_t Destructions() { return sDestructions.load(std::memory_order_acquire); }

private:
    static inline std::atomic<uint64_t> sDestructions{0};
    static constexpr float kMaxRealDelta = 0.1f;  // a stall advances the game by this much at most

    int32_t mFrameNumber = 0;
    uint64_t mStartTime = 0;      // monotonic ns at Init
    uint64_t mLastFrameTime = 0;  // monotonic ns at the last frame step
    float mFrameDelta = 0.0f;     // seconds
    float mGameSeconds = 0.0f;    // sum of all frame deltas since Init
    float mFixedDelta = 0.0f;     // seconds; 0 or less means real time
    std::map<uint64_t, Clock> mClocks;  // clock 0 always present after Init
};

} // namespace KS
