#include "mcpserver/CheckedNumbers.h"

#include <cmath>
#include <limits>

namespace KS {

int32_t CheckedNumbers::ClampedInt(double number)
{
    if (std::isnan(number)) {
        return 0;
    }
    if (number <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (number >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return int32_t(number);
}

bool CheckedNumbers::FitsFloat(double number)
{
    return std::isfinite(number) && std::fabs(number) <= double(std::numeric_limits<float>::max());
}

} // namespace KS
