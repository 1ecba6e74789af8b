#pragma once

#include <cmath>
#include <cstdint>

namespace KS {

// Designer numbers turned into counts and indices: truncated toward zero and
// held inside int32, NaN giving 0, so a wild value from a variable or a
// damaged file never makes an undefined conversion.
inline int32_t TruncateToInt32(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated <= double(INT32_MIN)) {
        return INT32_MIN;
    }
    if (truncated >= double(INT32_MAX)) {
        return INT32_MAX;
    }
    return int32_t(truncated);
}

// A 1-based row or column typed by a designer as a 0-based index.
inline int32_t DesignerIndex(double oneBased)
{
    return TruncateToInt32(oneBased - 1.0);
}

} // namespace KS
