#include "core/ExpressionInstruction.h"

#include <cmath>

namespace KS {

namespace {

// Calls a function of `arity` doubles; a closure's context goes in front through `leading`.
template <typename... Leading>
double Invoke(const void* address, int32_t arity, const double* a, Leading... leading)
{
    switch (arity) {
    case 0:
        return reinterpret_cast<double (*)(Leading...)>(address)(leading...);
    case 1:
        return reinterpret_cast<double (*)(Leading..., double)>(address)(leading..., a[0]);
    case 2:
        return reinterpret_cast<double (*)(Leading..., double, double)>(address)(leading..., a[0], a[1]);
    case 3:
        return reinterpret_cast<double (*)(Leading..., double, double, double)>(address)(leading..., a[0], a[1],
                                                                                         a[2]);
    case 4:
        return reinterpret_cast<double (*)(Leading..., double, double, double, double)>(address)(
            leading..., a[0], a[1], a[2], a[3]);
    case 5:
        return reinterpret_cast<double (*)(Leading..., double, double, double, double, double)>(address)(
            leading..., a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return reinterpret_cast<double (*)(Leading..., double, double, double, double, double, double)>(address)(
            leading..., a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7:
        return reinterpret_cast<double (*)(Leading..., double, double, double, double, double, double, double)>(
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
    case Op::Constant:
        return value;
    case Op::Variable:
        return *static_cast<const double*>(address);
    case Op::Call:
        return Invoke(address, arity, arguments);
    case Op::Closure:
        return Invoke(address, arity, arguments, context);
    case Op::Add:
        return arguments[0] + arguments[1];
    case Op::Subtract:
        return arguments[0] - arguments[1];
    case Op::Multiply:
        return arguments[0] * arguments[1];
    case Op::Divide:
        return arguments[0] / arguments[1];
    case Op::Modulo:
        return std::fmod(arguments[0], arguments[1]);
    case Op::Power:
        return std::pow(arguments[0], arguments[1]);
    case Op::Negate:
        return -arguments[0];
    case Op::Comma:
        return arguments[1];
    }
    return NAN;
}

} // namespace KS
