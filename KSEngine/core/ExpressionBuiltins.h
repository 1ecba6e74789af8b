#pragma once

#include <cstddef>

#include "core/ExpressionVariable.h"

namespace KS {

// The functions and constants every expression knows, all pure, looked up
// after the caller's names.
class ExpressionBuiltins {
public:
    // The record named by the first `length` characters of `name`; null when there is none.
    static const ExpressionVariable* Find(const char* name, size_t length);

    // n! of the truncated argument; NaN below 0 or for NaN, infinity once it overflows a double.
    static double Factorial(double n);
    // Combinations of r among n, both truncated; NaN when either is negative or r > n.
    static double Combinations(double n, double r);
    // Ordered selections of r among n, both truncated; NaN when either is negative or r > n.
    static double Permutations(double n, double r);
};

} // namespace KS
