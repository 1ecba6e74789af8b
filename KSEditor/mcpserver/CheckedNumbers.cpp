/*
 * Brings JSON numbers down to 32-bit types: integers are held at the ends of the range, while
 * floats are only tested, leaving the refusal to the caller.
 */
#include "mcpserver/CheckedNumbers.h"

#include <cmath>
#include <limits>

namespace KS {

int32_t CheckedNumbers::ClampedInt(const mcp::json& value)
{
    // Booleans are handled first, since reading one as a double throws.
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    const double number = value.get<double>();
    if (number <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (number >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return int32_t(number);
}

bool CheckedNumbers::FitsFloat(double value)
{
    // Infinity and NaN fail this comparison as well.
    return std::fabs(value) <= double(std::numeric_limits<float>::max());
}

} // namespace KS
