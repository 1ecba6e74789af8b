#pragma once

#include <cstdint>

#include "mcp/json.h"

namespace KS {

// JSON numbers as the engine's types. A JSON number may be any double, and
// casting one outside the target's range is undefined.
class CheckedNumbers {
public:
    // Truncated towards zero and held at the int32 ends; NaN reads as 0.
    static int32_t ClampedInt(double number);
    static int32_t ClampedInt(const mcp::json& number) { return ClampedInt(number.get<double>()); }
    // True when the number is finite and within the 32-bit float range, so
    // storing it never gives infinity.
    static bool FitsFloat(double number);
};

} // namespace KS
