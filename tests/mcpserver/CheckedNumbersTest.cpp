/*
 * Checks how JSON numbers are narrowed to int32, held at the range's ends, and which doubles count
 * as fitting a float.
 */
#include "mcpserver/CheckedNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace KS {
namespace {

TEST(CheckedNumbersTest, AnyNumberBecomesAnIntHeldAtTheRangesEnds)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // Fractions are cut towards zero, so -1.9 gives -1, not -2. The values 2147483648 and
    // -2147483649 lie one step outside the range.
    const std::pair<mcp::json, int32_t> cases[] = {
        {1e300, kMax},          {-1e300, kMin},         {2147483648.0, kMax}, {-2147483649.0, kMin},
        {1.9, 1},               {-1.9, -1},             {7, 7},               {true, 1},
        {false, 0},             {18446744073709551615u, kMax},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(CheckedNumbers::ClampedInt(value), expected) << value.dump();
    }
    // Text is not parsed, even when it reads as a number.
    for (const mcp::json& refused : {mcp::json(), mcp::json("1"), mcp::json::array()}) {
        EXPECT_THROW(CheckedNumbers::ClampedInt(refused), mcp::json::type_error) << refused.dump();
    }
}

TEST(CheckedNumbersTest, OnlyNumbersInTheFloatRangeFit)
{
    const double largest = double(std::numeric_limits<float>::max());
    // Only magnitude counts: 1e-300 fits although a float would round it to zero.
    for (const double fits : {0.0, -0.0, 1e-300, largest, -largest, 3.4e38}) {
        EXPECT_TRUE(CheckedNumbers::FitsFloat(fits)) << fits;
    }
    for (const double beyond : {1e39, -1e39, 3.5e38, 1e300}) {
        EXPECT_FALSE(CheckedNumbers::FitsFloat(beyond)) << beyond;
    }
}

} // namespace
} // namespace KS
