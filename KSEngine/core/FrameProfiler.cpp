/*
 * Records nested timing samples into a ring of per-frame slots. StartFrame moves to the next slot
 * and empties it, PushSample opens a sample on a stack, and PopSample closes the innermost one
 * into the current slot, so a slot lists children before their parents.
 */
#include "core/FrameProfiler.h"

#include "core/EngineUtilities.h"
#include "core/TimeManager.h"

namespace KS {

void FrameProfiler::Reset()
{
    for (std::vector<ProfileSample>& slot : mRing) {
        slot.clear();
    }
    mOpenSamples.clear();
    mFrameStart = 0;
    mFrameEnd = 0;
    mRingSlot = 0;
    mFramesStarted = 0;
}

void FrameProfiler::StartFrame()
{
    mFrameStart = TimeManager::Nanoseconds();
    mRingSlot = (mRingSlot + 1) % kRingSize;
    mRing[size_t(mRingSlot)].clear();
    // Saturates instead of overflowing after years of frames; the kept count stays kRingSize.
    if (mFramesStarted < INT32_MAX) {
        ++mFramesStarted;
    }
}

void FrameProfiler::EndFrame()
{
    mFrameEnd = TimeManager::Nanoseconds();
}

void FrameProfiler::PushSample(const char* name, int32_t frame)
{
    ProfileSample sample;
    sample.frame = frame;
    sample.start = TimeManager::Nanoseconds();
    sample.name = name;
    sample.id = CreatePersistentIdentifier();
    // The enclosing sample is still open, so its id is on top of the stack; 0 marks an outermost
    // sample.
    sample.parent = mOpenSamples.empty() ? 0 : mOpenSamples.back().id;
    mOpenSamples.push_back(sample);
}

void FrameProfiler::PopSample()
{
    if (mOpenSamples.empty()) {
        return;
    }
    ProfileSample sample = mOpenSamples.back();
    mOpenSamples.pop_back();
    sample.end = TimeManager::Nanoseconds();
    // A sample left open across StartFrame lands in the frame that closes it.
    mRing[size_t(mRingSlot)].push_back(sample);
}

int32_t FrameProfiler::GetKeptFrameCount() const
{
    return mFramesStarted < kRingSize ? mFramesStarted : kRingSize;
}

std::vector<ProfileSample>* FrameProfiler::GetSamples(int32_t i)
{
    int32_t kept = GetKeptFrameCount();
    if (i < 0 || i >= kept) {
        return nullptr;
    }
    // Adding kRingSize keeps the dividend positive while the ring is full.
    int32_t slot = (mRingSlot - kept + 1 + i + kRingSize) % kRingSize;
    // After Reset and two StartFrame calls mRingSlot is 2, so i = 0 gives (2 - 2 + 1 + 0 + 300) %
    // 300 = 1.
    return &mRing[size_t(slot)];
}

} // namespace KS
