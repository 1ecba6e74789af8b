/*
 * Maps rand() to an index by remainder.
 */
#include "core/RandomIndex.h"

#include <cstdlib>

namespace KS {

int32_t RandomIndex::Draw(int32_t count)
{
    if (count < 2) {
        return 0;
    }
    constexpr int32_t kRandomLimit = 2147483647;
    // A multiple of count (2147483640 for 10), so below it each remainder occurs equally often.
    const int32_t limit = kRandomLimit - (kRandomLimit % count);
    int32_t draw = std::rand();
    while (draw >= limit) {
        draw = std::rand();
    }
    return draw % count;
}

} // namespace KS
