#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/ProfileSample.h"

namespace KS {

// Named, nested timing samples of the last kRingSize frames. Slot numbers
// advance before a frame's samples are taken, so the frame in progress is
// always in the current slot and, once the ring is full, the oldest kept frame
// is in the slot after it.
class FrameProfiler {
public:
    static constexpr int32_t kRingSize = 300;

    // Forgets every frame and open sample; the slots keep their memory.
    void Reset();

    void StartFrame();
    void EndFrame();
    void PushSample(const char* name, int32_t frame);
    // Closes the innermost open sample into the current frame; nothing when none is open.
    void PopSample();

    // min(frames started, kRingSize).
    int32_t GetKeptFrameCount() const;
    // Kept frame i, 0 the oldest and GetKeptFrameCount() - 1 the current one; null outside that range.
    std::vector<ProfileSample>* GetSamples(int32_t i);
    const std::vector<ProfileSample>& GetOpenSamples() const { return mOpenSamples; }

    uint64_t GetFrameStart() const { return mFrameStart; }
    uint64_t GetFrameEnd() const { return mFrameEnd; }

private:
    std::array<std::vector<ProfileSample>, kRingSize> mRing;
    std::vector<ProfileSample> mOpenSamples;  // innermost last
    uint64_t mFrameStart = 0;  // ns of the last StartFrame
    uint64_t mFrameEnd = 0;    // ns of the last EndFrame
    int32_t mRingSlot = 0;      // slot of the current frame, 0 to kRingSize - 1
    int32_t mFramesStarted = 0; // StartFrame calls since Reset
};

} // namespace KS
