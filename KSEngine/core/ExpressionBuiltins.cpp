#include "core/ExpressionBuiltins.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KS {

namespace {

// 171! is the first factorial beyond the largest double.
constexpr double kLargestFactorialArgument = 170.0;

// Truncates both arguments; false (with NaN in result) when they are out of range.
bool PrepareSelection(double& n, double& r, double& result)
{
    if (!(n >= 0.0) || !(r >= 0.0)) {
        result = NAN;
        return false;
    }
    n = std::trunc(n);
    r = std::trunc(r);
    if (r > n) {
        result = NAN;
        return false;
    }
    if (std::isinf(n)) {
        result = INFINITY;
        return false;
    }
    return true;
}

// The arity comes from the function's own signature, so the two cannot disagree.
template <typename... Arguments>
ExpressionVariable Builtin(const char* name, double (*function)(Arguments...))
{
    constexpr int32_t arity = int32_t(sizeof...(Arguments));
    return {name, reinterpret_cast<const void*>(function), ExpressionVariable::Function(arity) | ExpressionVariable::kPure,
            nullptr};
}

} // namespace

const ExpressionVariable* ExpressionBuiltins::Find(const char* name, size_t length)
{
    // Built on first use, so expressions compiled during static initialisation find it too.
    static const ExpressionVariable kBuiltins[] = {
        Builtin("abs", +[](double x) { return std::fabs(x); }),
        Builtin("acos", +[](double x) { return std::acos(x); }),
        Builtin("asin", +[](double x) { return std::asin(x); }),
        Builtin("atan", +[](double x) { return std::atan(x); }),
        Builtin("atan2", +[](double y, double x) { return std::atan2(y, x); }),
        Builtin("ceil", +[](double x) { return std::ceil(x); }),
        Builtin("cos", +[](double x) { return std::cos(x); }),
        Builtin("cosh", +[](double x) { return std::cosh(x); }),
        Builtin("e", +[] { return std::numbers::e; }),
        Builtin("exp", +[](double x) { return std::exp(x); }),
        Builtin("fac", &ExpressionBuiltins::Factorial),
        Builtin("floor", +[](double x) { return std::floor(x); }),
        Builtin("ln", +[](double x) { return std::log(x); }),
        Builtin("log", +[](double x) { return std::log10(x); }),
        Builtin("log10", +[](double x) { return std::log10(x); }),
        Builtin("ncr", &ExpressionBuiltins::Combinations),
        Builtin("npr", &ExpressionBuiltins::Permutations),
        Builtin("pi", +[] { return std::numbers::pi; }),
        Builtin("pow", +[](double x, double y) { return std::pow(x, y); }),
        Builtin("sin", +[](double x) { return std::sin(x); }),
        Builtin("sinh", +[](double x) { return std::sinh(x); }),
        Builtin("sqrt", +[](double x) { return std::sqrt(x); }),
        Builtin("tan", +[](double x) { return std::tan(x); }),
        Builtin("tanh", +[](double x) { return std::tanh(x); }),
    };
    for (const ExpressionVariable& builtin : kBuiltins) {
        if (builtin.HasName(name, length)) {
            return &builtin;
        }
    }
    return nullptr;
}

double ExpressionBuiltins::Factorial(double n)
{
    if (!(n >= 0.0)) {
        return NAN;
    }
    n = std::trunc(n);
    if (n > kLargestFactorialArgument) {
        return INFINITY;
    }
    double result = 1.0;
    for (double i = 2.0; i <= n; i += 1.0) {
        result *= i;
    }
    return result;
}

double ExpressionBuiltins::Combinations(double n, double r)
{
    double result = 1.0;
    if (!PrepareSelection(n, r, result)) {
        return result;
    }
    // C(n, r) = C(n, n - r); the partial products C(n - r + i, i) stay whole
    // numbers and at least double each step, so the loop ends by overflow long
    // before a huge r could make it slow.
    r = std::min(r, n - r);
    for (double i = 1.0; i <= r && std::isfinite(result); i += 1.0) {
        result = result * (n - r + i) / i;
    }
    return result;
}

double ExpressionBuiltins::Permutations(double n, double r)
{
    double result = 1.0;
    if (!PrepareSelection(n, r, result)) {
        return result;
    }
    // n (n - 1) ... (n - r + 1) is at least r!, so it overflows within 171 steps.
    for (double i = 0.0; i < r && std::isfinite(result); i += 1.0) {
        result *= n - i;
    }
    return result;
}

} // namespace KS
