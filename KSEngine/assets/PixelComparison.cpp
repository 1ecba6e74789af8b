/*
 * Decides whether two pixels look alike by taking both from sRGB through linear light and XYZ to
 * Lab and measuring their distance there. The two public comparisons share one routine and differ
 * in whether alpha counts. Tests on the raw words come first, so the costly conversion runs just
 * for unequal words under a positive tolerance.
 */
#include "assets/PixelComparison.h"

#include <cmath>

namespace KS {

namespace {

float Linearise(float value)
{
    const float c = value / 255.0f;
    // Components up to 10 take the linear segment (10 / 255 is about 0.039), 11 and above the
    // power curve.
    return c > 0.04045f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : c / 12.92f;
}

float LabCurve(float t)
{
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f;
}

Vector3 WordToLAB(uint32_t pixel)
{
    return ConvertRGBtoLAB({float(pixel & 0xFF), float((pixel >> 8) & 0xFF), float((pixel >> 16) & 0xFF)});
}

bool CompareColors(uint32_t lhs, uint32_t rhs, float tolerance, bool withAlpha)
{
    if (lhs == rhs) {
        return true;
    }
    if (tolerance <= 0.0f) {
        return false;
    }
    if (withAlpha && (lhs >> 24) != (rhs >> 24)) {
        return false;
    }
    // The bound is strict, and lhs supplies the CIE94 weights, so swapping the pixels can change
    // the answer.
    return tolerance > ComputeDeltaE(WordToLAB(lhs), WordToLAB(rhs));
}

} // namespace

Vector3 ConvertRGBtoLAB(Vector3 rgb)
{
    const float r = Linearise(rgb.x);
    const float g = Linearise(rgb.y);
    const float b = Linearise(rgb.z);
    const float x = LabCurve((0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f);
    const float y = LabCurve(0.2126f * r + 0.7152f * g + 0.0722f * b);
    const float z = LabCurve((0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f);
    return {116.0f * y - 16.0f, 500.0f * (x - y), 200.0f * (y - z)};
}

float ComputeDeltaE(Vector3 lab1, Vector3 lab2)
{
    const float dL = lab1.x - lab2.x;
    const float c1 = std::sqrt(lab1.y * lab1.y + lab1.z * lab1.z);
    const float c2 = std::sqrt(lab2.y * lab2.y + lab2.z * lab2.z);
    const float dC = c1 - c2;
    const float da = lab1.y - lab2.y;
    const float db = lab1.z - lab2.z;
    const float dH2 = da * da + db * db - dC * dC;
    // Rounding can push the square slightly below zero when the hues agree; its root would be NaN,
    // and alike pixels would compare as different.
    const float dH = dH2 < 0.0f ? 0.0f : std::sqrt(dH2);
    const float chroma = dC / (1.0f + 0.045f * c1);
    const float hue = dH / (1.0f + 0.015f * c1);
    return std::sqrt(dL * dL + chroma * chroma + hue * hue);
}

bool ComparePixels(uint32_t lhs, uint32_t rhs, float tolerance)
{
    return CompareColors(lhs, rhs, tolerance, true);
}

bool ComparePixelsIgnoreAlpha(uint32_t lhs, uint32_t rhs, float tolerance)
{
    return CompareColors(lhs, rhs, tolerance, false);
}

} // namespace KS
