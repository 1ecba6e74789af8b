#pragma once

#include <cstdint>

namespace KS {

// The easing curves of a tween: how far between its start and its end value
// a fraction p of a cycle has come.
class TweenCurve {
public:
    enum Curve : int32_t {
        kLinear = 0,
        kEaseIn = 1,
        kEaseOut = 2,
        kEaseInAndOut = 3,
        kClamped = 4,  // a step: the start until 0.9, the end from 0.9 on
        kEaseInOvershoot = 5,
        kEaseOutOvershoot = 6,
        kEaseInAndOutOvershoot = 7,
        kCurveCount
    };

    // The eased fraction of p, 0 or 1 for the clamped step. The overshoot
    // curves leave 0 to 1 near their ends. False, with fraction 0, for a
    // curve outside 0 to 7.
    static bool Fraction(int32_t curve, float p, float& fraction);
};

} // namespace KS
