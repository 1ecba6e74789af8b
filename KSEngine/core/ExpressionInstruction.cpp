#include "core/ExpressionInstruction.h"

#include <cmath>

namespace KS {

namespace {

// Function pointers carry no qualifiers, so the const of the stored address
// goes before the cast (clang refuses to cast it away in one step).
template <typename Function>
Function AsFunction(const void* address)
{
    return reinterpret_cast<Function>(const_cast<void*>(address));
}

// Calls a function of `arity` doubles; a closure's context goes in front through `leading`.
template <typename... Leading>
double Invoke(const void* address, int32_t arity, const double* a, Leading... leading)
{
    switch (arity) {
    case 0:
        return AsFunction<double (*)(Leading...)>(address)(leading...);
    case 1:
        return AsFunction<double (*)(Leading..., double)>(address)(leading..., a[0]);
    case 2:
        return AsFunction<double (*)(Leading..., double, double)>(address)(leading..., a[0], a[1]);
    case 3:
        return AsFunction<double (*)(Leading..., double, double, double)>(address)(leading..., a[0], a[1], a[2]);
    case 4:
        return AsFunction<double (*)(Leading..., double, double, double, double)>(address)(
            leading..., a[0], a[1], a[2], a[3]);
    case 5:
        return AsFunction<double (*)(Leading..., double, double, double, double, double)>(address)(
            leading..., a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return AsFunction<double (*)(Leading..., double, double, double, double, double, double)>(address)(
            leading..., a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7:
        return AsFunction<double (*)(Leading..., double, double, double, double, double, double, double)>(
            address)(leading..., a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    default:
        // The parser never builds a larger arity.
        return NAN;
    }
}

} // namespace

double ExpressionInstruction::Apply(const double* arguments) const
{
    switch (op) {
    case Op::kConstant:
        return value;
    case Op::kVariable:
        return *static_cast<const double*>(address);
    case Op::kCall:
        return Invoke(address, arity, arguments);
    case Op::kClosure:
        return Invoke(address, arity, arguments, context);
    case Op::kAdd:
        return arguments[0] + arguments[1];
    case Op::kSubtract:
        return arguments[0] - arguments[1];
    case Op::kMultiply:
        return arguments[0] * arguments[1];
    case Op::kDivide:
        return arguments[0] / arguments[1];
    case Op::kModulo:
        return std::fmod(arguments[0], arguments[1]);
    case Op::kPower:
        return std::pow(arguments[0], arguments[1]);
    case Op::kNegate:
        return -arguments[0];
    case Op::kComma:
        return arguments[1];
    }
    return NAN;
}

} // namespace KS
