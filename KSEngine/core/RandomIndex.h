#pragma once

#include <cstdint>

namespace KS {

// An index drawn from the process-wide rand() with every index equally
// likely: draws in the top partial range of rand()'s span are drawn again.
class RandomIndex {
public:
    // An index in [0, count); 0 for a count below 2, drawing nothing.
    static int32_t Draw(int32_t count);

    // Fisher-Yates from the last position down to the second: swap(i, j)
    // exchanges two positions.
    template <typename Swap>
    static void Shuffle(int32_t count, Swap swap)
    {
        for (int32_t n = count; n >= 2; --n) {
            swap(n - 1, Draw(n));
        }
    }
};

} // namespace KS
