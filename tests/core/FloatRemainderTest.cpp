#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/FloatRemainder.h"

namespace {

using KS::FloatRemainder;

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Bit for bit, sign of a zero included; any NaN for a NaN.
void ExpectSameAsFmod(float x, float y)
{
    const float expected = std::fmod(x, y);
    const float actual = FloatRemainder::Of(x, y);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << x << " % " << y;
    } else {
        EXPECT_EQ(Bits(actual), Bits(expected)) << x << " % " << y << ": " << actual << " not " << expected;
    }
}

TEST(FloatRemainderTest, MatchesFmodAtTheEdgesOfEachCycle)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x;
        float y;
    };
    const Case cases[] = {
        {0.0f, 0.5f},
        {-0.0f, 0.5f},
        {0.25f, 0.5f},          // below one cycle
        {0.5f, 0.5f},           // exactly one cycle
        {1.5f, 0.5f},           // an exact multiple
        {std::nextafter(1.5f, 0.0f), 0.5f},  // just short of a multiple: the quotient must not round up onto it
        {std::nextafter(3.0f, 0.0f), 0.1f},
        {std::nextafter(0.3f, 1.0f), 0.1f},  // 0.1 is not exact: the multiples fall between floats
        {7.0f, 0.1f},
        {1000.0f, 0.7f},
        {16777215.0f, 1.0f},   // the last whole quotient done here
        {16777216.0f, 1.0f},   // the first one left to fmod
        {3.0e9f, 1.0f},
        {1.0e-30f, 1.0e-38f},  // a subnormal divisor, quotient far too big
        {1.0f, 1.0e-45f},
        {-1.25f, 0.5f},        // negative and non-positive sides go to fmod
        {1.25f, -0.5f},
        {1.25f, 0.0f},
        {inf, 1.0f},
        {1.0f, inf},
        {nan, 1.0f},
        {1.0f, nan},
    };
    for (const Case& test : cases) {
        ExpectSameAsFmod(test.x, test.y);
    }
}

TEST(FloatRemainderTest, MatchesFmodOverTheTimesOfLongRunningTweens)
{
    // Times stepped by a frame's delta against the durations tweens use, so
    // the quotients reach every kind of rounding near whole numbers.
    const float durations[] = {0.1f, 0.5f, 0.6f, 0.7f, 1.0f / 3.0f, 1.7f, 2.3f, 1.0e-3f};
    for (const float duration : durations) {
        float time = 0.0f;
        for (int frame = 0; frame < 20000; ++frame) {
            time += 1.0f / 60.0f;
            ExpectSameAsFmod(time, duration);
            ExpectSameAsFmod(std::trunc(time / duration), 2.0f);
        }
    }
}

} // namespace
