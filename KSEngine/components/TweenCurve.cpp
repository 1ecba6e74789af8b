#include "components/TweenCurve.h"

#include <cmath>

#include "core/Angles.h"

namespace KS {

namespace {

// Back-easing constants: the overshoot s, s + 1, and for the in-and-out form
// s * 1.525, its successor and twice that.
constexpr float kOvershoot = 1.70158f;
constexpr float kOvershootPlusOne = 2.70158f;
constexpr float kInOutOvershoot = 2.5949094f;
constexpr float kInOutOvershootPlusOne = 3.5949094f;
constexpr float kInOutOvershootDoubled = 7.189819f;
constexpr float kClampedStep = 0.9f;

} // namespace

bool TweenCurve::Fraction(int32_t curve, float p, float& fraction)
{
    // A quarter turn in degrees taken back to radians, as the inspector's
    // angles are, so the result matches the stored curves to the last bit.
    const float quarter = p * 3.1415927f * 0.5f * kRadiansToDegrees * kDegreesToRadians;
    switch (curve) {
    case kLinear: fraction = p; return true;
    case kEaseIn: fraction = 1.0f - std::cos(quarter); return true;
    case kEaseOut: fraction = std::sin(quarter); return true;
    case kEaseInAndOut: fraction = (3.0f - 2.0f * p) * p * p; return true;
    case kClamped: fraction = p < kClampedStep ? 0.0f : 1.0f; return true;
    case kEaseInOvershoot: fraction = kOvershootPlusOne * p * p * p - kOvershoot * p * p; return true;
    case kEaseOutOvershoot: {
        const float q = p - 1.0f;
        fraction = kOvershootPlusOne * q * q * q + 1.0f + kOvershoot * q * q;
        return true;
    }
    case kEaseInAndOutOvershoot:
        if (p < 0.5f) {
            fraction = 0.5f * (2.0f * p) * (2.0f * p) * (kInOutOvershootDoubled * p - kInOutOvershoot);
        } else {
            const float x = 2.0f * p - 2.0f;
            fraction = 0.5f * (x * x * (kInOutOvershootPlusOne * x + kInOutOvershoot) + 2.0f);
        }
        return true;
    default: fraction = 0.0f; return false;
    }
}

} // namespace KS
