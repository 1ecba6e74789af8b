#pragma once

#include <cstdint>

namespace KS {

// One 64-bit value from an owner's identity and its change count, for
// callers that only ask "did anything change?": a different owner or count
// gives a different value but for a 2^-64 chance (splitmix64's finaliser).
inline uint64_t MixRevision(uint64_t owner, uint64_t count)
{
    uint64_t x = owner * 0x9E3779B97F4A7C15ull + count;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x == 0 ? 1 : x;
}

} // namespace KS
