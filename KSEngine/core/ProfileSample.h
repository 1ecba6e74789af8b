#pragma once

#include <cstdint>

namespace KS {

// One timing sample of the frame profiler.
struct ProfileSample {
    int32_t frame = 0;      // the root's frame number when opened
    uint64_t start = 0;     // ns (TimeManager::Nanoseconds) when opened
    uint64_t end = 0;       // ns when closed
    const char* name = nullptr;  // the caller's text, not copied: it must outlive the ring
    uint64_t id = 0;        // persistent identifier
    uint64_t parent = 0;    // id of the sample open around this one; 0 at the top level
};

// Kept per frame in reused arrays, so the record stays small.
static_assert(sizeof(ProfileSample) == 48);

} // namespace KS
