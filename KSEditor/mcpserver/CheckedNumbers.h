#pragma once

#include <cstdint>

#include "mcp/json.h"

namespace KS {

// JSON numbers brought into the engine's types without undefined behaviour:
// a client may send any double, and a cast of one out of range is undefined.
class CheckedNumbers {
public:
    // The value cut toward zero and held at the ends of the int range, so
    // 1e300 reads as the largest int; true and false read as 1 and 0. Any
    // other type throws the JSON library's type error.
    static int32_t ClampedInt(const mcp::json& value);
    // Whether the number is a 32-bit float's: one beyond the range would be
    // stored as infinity.
    static bool FitsFloat(double value);
};

} // namespace KS
