/*
 * Compares, multiplies, blends and builds colours component by component, without clamping any
 * result.
 */
#include "core/Color.h"

#include <cmath>

namespace KS {

namespace {

constexpr float kTolerance = 1e-5f;

} // namespace

bool Color::Equal(const Color& other) const
{
    // The comparison is strict, and a NaN in either colour makes them unequal.
    return std::fabs(r - other.r) < kTolerance && std::fabs(g - other.g) < kTolerance &&
           std::fabs(b - other.b) < kTolerance && std::fabs(a - other.a) < kTolerance;
}

Color Color::Multiply(const Color& a, const Color& b)
{
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Color::Lerp(const Color& a, const Color& b, float t)
{
    const float s = 1.0f - t;
    return Color{a.r * s + b.r * t, a.g * s + b.g * t, a.b * s + b.b * t, a.a * s + b.a * t};
}

// Hue is not wrapped: negative values take the first branch, and 5/6 or more the last. With hue
// 0.25, saturation 1 and lightness 0.5, chroma is 1 and x is 0.5, giving (0.5, 1, 0).
Color Color::HslToRgb(float hue, float saturation, float lightness)
{
    const float chroma = (1.0f - std::fabs(2.0f * lightness - 1.0f)) * saturation;
    const float x = chroma * (1.0f - std::fabs(std::fmod(6.0f * hue, 2.0f) - 1.0f));
    if (hue < 1.0f / 6.0f) {
        return Color{chroma, x, 0.0f, 1.0f};
    }
    if (hue < 1.0f / 3.0f) {
        return Color{x, chroma, 0.0f, 1.0f};
    }
    if (hue < 0.5f) {
        return Color{0.0f, chroma, x, 1.0f};
    }
    if (hue < 2.0f / 3.0f) {
        return Color{0.0f, x, chroma, 1.0f};
    }
    if (hue < 5.0f / 6.0f) {
        return Color{x, 0.0f, chroma, 1.0f};
    }
    return Color{chroma, 0.0f, x, 1.0f};
}

} // namespace KS
