/*
 * Each function here takes and returns plain doubles, so that its address can sit in a name record
 * and later be called by argument count alone. Append hands the records to the caller's name list,
 * the parser copies address and arity into a call step, and each evaluation calls the function
 * through it. The functions keep no state of their own; Random draws on the shared rand()
 * sequence.
 */
#include "core/ExpressionCommonFunctions.h"

#include <cmath>
#include <cstdlib>

#include "core/Angles.h"

namespace KS {

namespace {

// The remainder is at most 2147483646, so the quotient stays below 1 even when rand() returns
// 2147483647.
constexpr int kRandomModulus = 2147483647;

// The arity is given by hand and must equal the function's parameter count, because the address is
// later cast back to a function of that many doubles.
template <typename Function>
ExpressionVariable Record(const char* name, Function function, int32_t arity)
{
    return {name, reinterpret_cast<const void*>(function), ExpressionVariable::Function(arity), nullptr};
}

// The quarter turn t * pi / 2 in radians, by way of degrees, as the blends have always taken it.
float QuarterTurnAngle(float t)
{
    // Passing through degrees rounds in float, so dropping the detour could change the last bits
    // of a blend.
    const float degrees = t * kPi * 0.5f * kRadiansToDegrees;
    return degrees * kDegreesToRadians;
}

} // namespace

void ExpressionCommonFunctions::Append(std::vector<ExpressionVariable>& list)
{
    const ExpressionVariable records[] = {
        Record("random", &Random, 0),
        Record("max", &Max, 2),
        Record("min", &Min, 2),
        Record("clamp", &Clamp, 3),
        Record("approach", &Approach, 3),
        Record("loop", &Loop, 3),
        Record("lerp", &Lerp, 3),
        Record("easein", &EaseIn, 3),
        Record("easeout", &EaseOut, 3),
        Record("easeinout", &EaseInOut, 3),
        Record("deg2rad", &DegreesToRadians, 0),
        Record("rad2deg", &RadiansToDegrees, 0),
        Record("sign", &Sign, 1),
        Record("distance", &Distance, 4),
        Record("distance2", &DistanceSquared, 4),
    };
    list.insert(list.end(), std::begin(records), std::end(records));
}

double ExpressionCommonFunctions::Random()
{
    return double(std::rand() % kRandomModulus) / double(kRandomModulus);
}

double ExpressionCommonFunctions::Max(double a, double b)
{
    return a > b ? a : b;
}

double ExpressionCommonFunctions::Min(double a, double b)
{
    return a < b ? a : b;
}

// A NaN x fails both comparisons and comes back as NaN.
double ExpressionCommonFunctions::Clamp(double x, double low, double high)
{
    if (x > high) {
        return high;
    }
    return x < low ? low : x;
}

// With value 8, target 10 and step 3, next is 11, which is past the target, so 10 is returned.
double ExpressionCommonFunctions::Approach(double value, double target, double step)
{
    if (value > target) {
        const double next = value - step;
        return next < target ? target : next;
    }
    if (value < target) {
        const double next = value + step;
        return next > target ? target : next;
    }
    return value;
}

// Between 0 and 360, 370 leaves remainder 10; -30 keeps its sign in fmod and becomes 360 - 30 =
// 330. The upper bound itself wraps to the lower one.
double ExpressionCommonFunctions::Loop(double x, double a, double b)
{
    const double low = Min(a, b);
    const double high = Max(a, b);
    double r = std::fmod(x - low, high - low) + low;
    if (r < low) {
        r = high - (low - r);
    }
    if (r > high) {
        r = low + (r - high);
    }
    return r;
}

// t is not limited to 0..1: from 10 to 20, t = 1.5 gives 30 - 5 = 25.
double ExpressionCommonFunctions::Lerp(double a, double b, double t)
{
    const float from = float(a);
    const float to = float(b);
    const float amount = float(t);
    return double(to * amount + (1.0f - amount) * from);
}

// Starts slowly: halfway, the weight of b is 1 - cos(45 degrees), about 0.29.
double ExpressionCommonFunctions::EaseIn(double a, double b, double t)
{
    const float c = std::cos(QuarterTurnAngle(float(t)));
    return double((1.0f - c) * float(b) + c * float(a));
}

// Starts fast: halfway, the weight of b is sin(45 degrees), about 0.71.
double ExpressionCommonFunctions::EaseOut(double a, double b, double t)
{
    const float s = std::sin(QuarterTurnAngle(float(t)));
    return double(s * float(b) + (1.0f - s) * float(a));
}

// The weight 3t^2 - 2t^3 is flat at both ends; t = 0.25 gives 0.0625 * 2.5 = 0.15625.
double ExpressionCommonFunctions::EaseInOut(double a, double b, double t)
{
    const float amount = float(t);
    const float f = amount * amount * (3.0f - 2.0f * amount);
    return double(f * float(b) + (1.0f - f) * float(a));
}

// A factor to multiply by, not a conversion call: an expression says "90 * deg2rad".
double ExpressionCommonFunctions::DegreesToRadians()
{
    return double(kPi / 180.0f);
}

double ExpressionCommonFunctions::RadiansToDegrees()
{
    return double(180.0f / kPi);
}

double ExpressionCommonFunctions::Sign(double x)
{
    return x < 0.0 ? -1.0 : 1.0;
}

double ExpressionCommonFunctions::Distance(double x1, double y1, double x2, double y2)
{
    return double(std::sqrt(float(DistanceSquared(x1, y1, x2, y2))));
}

double ExpressionCommonFunctions::DistanceSquared(double x1, double y1, double x2, double y2)
{
    const float dx = float(x1) - float(x2);
    const float dy = float(y1) - float(y2);
    return double(dx * dx + dy * dy);
}

} // namespace KS
