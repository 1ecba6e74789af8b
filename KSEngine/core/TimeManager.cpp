/*
 * Advances a frame counter, a frame delta and a map of scaled clocks, reading time through one
 * replaceable nanosecond source. Init sets the time origin and clock 0; after that, each frame
 * takes one step, either NextFrame or AdvanceFrameButNotTime, and both move the last-frame mark.
 * Paths that destroy clocks also invalidate the expression bindings.
 */
#include "core/TimeManager.h"

#include "core/ExpressionBindings.h"

#include <atomic>
#include <time.h>

namespace KS {

namespace {

std::atomic<TimeManager::NanosecondsSource> sNanosecondsSource{nullptr};

// CLOCK_MONOTONIC already counts nanoseconds, so the timebase is 1/1.
uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

} // namespace

void TimeManager::SetNanosecondsSourceForTests(NanosecondsSource source)
{
    sNanosecondsSource.store(source, std::memory_order_release);
}

uint64_t TimeManager::Nanoseconds()
{
    NanosecondsSource source = sNanosecondsSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : MonotonicNanoseconds();
}

int64_t TimeManager::SecondsSinceEpoch()
{
    return int64_t(time(nullptr));
}

void TimeManager::Init()
{
    mFrameNumber = 0;
    mStartTime = Nanoseconds();
    mLastFrameTime = mStartTime;
    mFrameDelta = 0.0f;
    mGameSeconds = 0.0f;
    mFixedDelta = 0.0f;
    mClocks.try_emplace(0);
}

void TimeManager::NextFrame()
{
    ++mFrameNumber;
    uint64_t now = Nanoseconds();
    uint64_t previous = mLastFrameTime;
    // Moved even when the delta is fixed, so going back to real time measures one frame and not
    // the whole fixed stretch.
    mLastFrameTime = now;
    if (mFixedDelta > 0.0f) {
        mFrameDelta = mFixedDelta;
    } else {
        float measured = float(double(now - previous) / 1e9);
        // A stall of 0.25 s gives a delta of 0.1; a fixed delta is not capped.
        mFrameDelta = measured < kMaxRealDelta ? measured : kMaxRealDelta;
    }
    mGameSeconds += mFrameDelta;
    for (auto& [id, clock] : mClocks) {
        double delta = double(clock.scale * mFrameDelta);
        clock.time += delta;
        clock.delta = delta;
    }
}

void TimeManager::AdvanceFrameButNotTime()
{
    ++mFrameNumber;
    // Moving the mark keeps the paused span out of the next measured delta, though real time since
    // start still counts it.
    mLastFrameTime = Nanoseconds();
    mFrameDelta = 0.0f;
    for (auto& [id, clock] : mClocks) {
        clock.delta = 0.0;
    }
}

float TimeManager::RealTimeSecondsSinceStart() const
{
    return float(double(mLastFrameTime - mStartTime) / 1e9);
}

void TimeManager::RegisterClock(uint64_t clockID)
{
    // Assigning over an existing entry resets time, delta and scale but keeps the clock's address,
    // so the bindings need no invalidation here.
    mClocks[clockID] = Clock();
}

TimeManager::~TimeManager()
{
    sDestructions.fetch_add(1, std::memory_order_acq_rel);
    ExpressionBindings::Invalidate();
}

void TimeManager::RemoveClock(uint64_t clockID)
{
    if (mClocks.erase(clockID) != 0) {
        ExpressionBindings::Invalidate();
    }
}

void TimeManager::ClearClocks()
{
    mClocks.clear();
    mClocks.try_emplace(0);
    ExpressionBindings::Invalidate();
}

TimeManager::Clock& TimeManager::GetClock(uint64_t clockID)
{
    auto found = mClocks.find(clockID);
    if (found != mClocks.end()) {
        return found->second;
    }
    // Returns the existing clock 0 or creates it, so the reference is valid even before Init.
    return mClocks.try_emplace(0).first->second;
}

void TimeManager::SetTimeScale(uint64_t clockID, float scale)
{
    // An unknown id gets its own new clock here, unlike GetClock, which falls back to clock 0.
    mClocks[clockID].scale = scale;
}

} // namespace KS
