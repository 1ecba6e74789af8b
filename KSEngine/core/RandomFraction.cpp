/*
 * Scales one accepted rand() draw to a float; 0 becomes 1 so the result is never 0.
 */
#include "core/RandomFraction.h"

#include <cstdint>
#include <cstdlib>

namespace KS {

float RandomFraction::Draw()
{
    constexpr int32_t kHighestKept = 2147483645;
    int32_t r = 0;
    do {
        r = std::rand();
    } while (r > kHighestKept);
    if (r == 0) {
        r = 1;
    }
    return float(r) * 4.656612873077393e-10f;
}

} // namespace KS
