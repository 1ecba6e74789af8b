#pragma once

#include <vector>

#include "core/ExpressionVariable.h"

namespace KS {

// The game-logic functions every expression of the running game may call,
// on top of the evaluator's built-ins. None is marked pure: "random" must be
// drawn at each evaluation, and the others follow it so that no designer sees
// a call folded away. The blends and distances compute in single precision,
// as the values they mix (positions, angles) are stored that way.
class ExpressionCommonFunctions {
public:
    // Appends the fifteen records in their fixed order.
    static void Append(std::vector<ExpressionVariable>& list);

    // (rand() mod 2147483647) / 2147483647: 0 <= r < 1.
    static double Random();
    static double Max(double a, double b);
    static double Min(double a, double b);
    static double Clamp(double x, double low, double high);
    // One step from value towards target, never past it.
    static double Approach(double value, double target, double step);
    // x wrapped into the range between a and b (in either order).
    static double Loop(double x, double a, double b);
    static double Lerp(double a, double b, double t);
    static double EaseIn(double a, double b, double t);
    static double EaseOut(double a, double b, double t);
    static double EaseInOut(double a, double b, double t);
    static double DegreesToRadians();
    static double RadiansToDegrees();
    // -1 below 0, else 1 (so 0 gives 1).
    static double Sign(double x);
    static double Distance(double x1, double y1, double x2, double y2);
    static double DistanceSquared(double x1, double y1, double x2, double y2);
};

} // namespace KS
