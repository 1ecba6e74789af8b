#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace KS {

// The float remainder of x over y, bit for bit what std::fmod returns, without
// libm's call for the usual case of a frame's cycle position: a non-negative
// x below 2^24 times a positive, finite y. In double the quotient's whole part
// is exact (a float just short of a multiple of y is short of it by more than
// the division's rounding), and so are its product with y and the difference
// from x. Everything else (negative, huge, infinite, NaN) goes to std::fmod.
class FloatRemainder {
public:
    static float Of(float x, float y)
    {
        if (x >= 0.0f && y > 0.0f && y <= std::numeric_limits<float>::max()) {
            const double dx = x;
            const double dy = y;
            const double quotient = dx / dy;
            if (quotient < kExactQuotients) {
                return float(dx - double(int64_t(quotient)) * dy);
            }
        }
        return std::fmod(x, y);
    }

private:
    // Whole parts below this, times a float's 24-bit significand, fit a double's 53 bits.
    static constexpr double kExactQuotients = 16777216.0;
};

} // namespace KS
