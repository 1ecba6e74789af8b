/*
 * Checks the built-in functions and constants in two ways: by compiling short texts that use them
 * by name, and by calling the factorial, combination and permutation helpers directly. The direct
 * calls cover what a text rarely reaches: truncated arguments, NaN for undefined input and
 * infinity on overflow. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/Expression.h"
#include "core/ExpressionBuiltins.h"
#include "core/ExpressionParser.h"

namespace {

using KS::ExpressionBuiltins;

constexpr double kPi = std::numbers::pi;

TEST(ExpressionBuiltinsTest, EveryBuiltinByName)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"abs(-2)", 2.0},
        {"acos(1)", 0.0},
        {"asin(1)", kPi / 2.0},
        {"atan(1)", kPi / 4.0},
        {"atan2(1, -1)", 3.0 * kPi / 4.0},  // (y, x)
        {"ceil(-1.5)", -1.0},
        {"cos(pi)", -1.0},
        {"cosh(1)", std::cosh(1.0)},
        {"e", std::numbers::e},
        {"exp(2)", std::exp(2.0)},
        {"fac(5)", 120.0},
        {"floor(-1.5)", -2.0},
        {"ln(e^3)", 3.0},
        {"log(1000)", 3.0},  // base 10
        {"log10(0.01)", -2.0},
        {"ncr(5, 2)", 10.0},
        {"npr(5, 2)", 20.0},
        {"pi", kPi},
        {"pow(2, 10)", 1024.0},
        {"sin(pi/2)", 1.0},
        {"sinh(1)", std::sinh(1.0)},
        {"sqrt(16)", 4.0},
        {"tan(pi/4)", 1.0},
        {"tanh(1)", std::tanh(1.0)},
    };
    const std::vector<KS::ExpressionVariable> noNames;
    for (const Case& c : cases) {
        // Starts at a value success never leaves, so the check for 0 below also proves that
        // Compile wrote the position.
        int32_t error = -1;
        std::unique_ptr<KS::Expression> expression = KS::ExpressionParser::Compile(c.text, noNames, error);
        ASSERT_NE(expression, nullptr) << c.text;
        EXPECT_EQ(error, 0) << c.text;
        // The margin is absolute: results such as tan(pi/4) or ln(e^3) pass through rounded
        // constants and need not be exact.
        EXPECT_NEAR(expression->Evaluate(), c.expected, 1e-12) << c.text;
    }
}

TEST(ExpressionBuiltinsTest, Factorial)
{
    EXPECT_EQ(ExpressionBuiltins::Factorial(0.0), 1.0);
    EXPECT_EQ(ExpressionBuiltins::Factorial(1.0), 1.0);
    EXPECT_EQ(ExpressionBuiltins::Factorial(3.7), 6.0);  // truncated
    // 20! still has an exact double, since its many factors of two leave an odd part well below
    // 2^53, so exact equality is fair.
    EXPECT_EQ(ExpressionBuiltins::Factorial(20.0), 2432902008176640000.0);
    // 170! is about 7.3e306 and fits a double; 171! is about 1.2e309 and does not.
    EXPECT_TRUE(std::isfinite(ExpressionBuiltins::Factorial(170.0)));
    EXPECT_EQ(ExpressionBuiltins::Factorial(171.0), INFINITY);
    EXPECT_EQ(ExpressionBuiltins::Factorial(1e300), INFINITY);
    EXPECT_EQ(ExpressionBuiltins::Factorial(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(ExpressionBuiltins::Factorial(-1.0)));
    // Truncation alone would turn -0.5 into zero and give 1, so the sign has to be tested before
    // the fraction is dropped.
    EXPECT_TRUE(std::isnan(ExpressionBuiltins::Factorial(-0.5)));
    EXPECT_TRUE(std::isnan(ExpressionBuiltins::Factorial(NAN)));
}

TEST(ExpressionBuiltinsTest, CombinationsAndPermutations)
{
    struct Case {
        double n;
        double r;
        double combinations;
        double permutations;
    };
    const Case cases[] = {
        {5.0, 2.0, 10.0, 20.0},
        {10.0, 0.0, 1.0, 1.0},
        {10.0, 10.0, 1.0, 3628800.0},
        {52.0, 5.0, 2598960.0, 311875200.0},
        {5.9, 2.2, 10.0, 20.0},  // both truncated
        {0.0, 0.0, 1.0, 1.0},
        {2.0, 5.0, NAN, NAN},
        {-1.0, 0.0, NAN, NAN},
        {1.0, -1.0, NAN, NAN},
        {NAN, 1.0, NAN, NAN},
        {1.0, NAN, NAN, NAN},
        // Huge arguments end by overflow after a few steps, not after r of them.
        {1e18, 5e17, INFINITY, INFINITY},
        {2000.0, 1000.0, INFINITY, INFINITY},
        {1e300, 1e300, 1.0, INFINITY},
        {INFINITY, 1.0, INFINITY, INFINITY},
    };
    for (const Case& c : cases) {
        const double combinations = ExpressionBuiltins::Combinations(c.n, c.r);
        const double permutations = ExpressionBuiltins::Permutations(c.n, c.r);
        // NaN never compares equal, so these rows need isnan. The combinations column selects the
        // branch for both results, so a row must expect NaN in both columns or in neither.
        if (std::isnan(c.combinations)) {
            EXPECT_TRUE(std::isnan(combinations)) << c.n << " " << c.r;
            EXPECT_TRUE(std::isnan(permutations)) << c.n << " " << c.r;
        } else {
            EXPECT_EQ(combinations, c.combinations) << c.n << " " << c.r;
            EXPECT_EQ(permutations, c.permutations) << c.n << " " << c.r;
        }
    }
}

} // namespace
