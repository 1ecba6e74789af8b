/*
 * Drives the parser from text to result: a text is compiled against a list of caller names, and
 * the expression it yields is evaluated, often more than once. The fixture owns that list and the
 * doubles its records point at, and a text that must fail is judged by its error position. Small
 * functions and closures turn their arguments into recognisable numbers or count their calls,
 * which shows argument order and constant folding. The last tests push nesting to its limit and
 * run long flat chains.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/Expression.h"
#include "core/ExpressionParser.h"
#include "core/ExpressionVariable.h"

namespace {

using KS::ExpressionVariable;

// The arguments read as decimal digits, so a swapped or dropped argument shows.
double Digits(std::initializer_list<double> digits)
{
    // Digits({1, 2, 3}) goes 1, 12, 123; with the first two swapped it would be 213. This works
    // for single-digit arguments only.
    double result = 0.0;
    for (double digit : digits) {
        result = result * 10.0 + digit;
    }
    return result;
}

// An empty digit list would give 0, so a distinct constant shows that the function was really
// called.
double Plain0() { return 42.0; }
double Plain1(double a) { return Digits({a}); }
double Plain2(double a, double b) { return Digits({a, b}); }
double Plain3(double a, double b, double c) { return Digits({a, b, c}); }
double Plain4(double a, double b, double c, double d) { return Digits({a, b, c, d}); }
double Plain5(double a, double b, double c, double d, double e) { return Digits({a, b, c, d, e}); }
double Plain6(double a, double b, double c, double d, double e, double f) { return Digits({a, b, c, d, e, f}); }
double Plain7(double a, double b, double c, double d, double e, double f, double g)
{
    return Digits({a, b, c, d, e, f, g});
}

// Closures add the double their context points at.
double Offset(void* context) { return *static_cast<double*>(context); }
// The name c is taken by the context, so the number arguments skip from b to d.
double Closure0(void* c) { return Offset(c); }
double Closure1(void* c, double a) { return Offset(c) + Digits({a}); }
double Closure2(void* c, double a, double b) { return Offset(c) + Digits({a, b}); }
double Closure3(void* c, double a, double b, double d) { return Offset(c) + Digits({a, b, d}); }
double Closure4(void* c, double a, double b, double d, double e) { return Offset(c) + Digits({a, b, d, e}); }
double Closure5(void* c, double a, double b, double d, double e, double f)
{
    return Offset(c) + Digits({a, b, d, e, f});
}
double Closure6(void* c, double a, double b, double d, double e, double f, double g)
{
    return Offset(c) + Digits({a, b, d, e, f, g});
}
double Closure7(void* c, double a, double b, double d, double e, double f, double g, double h)
{
    return Offset(c) + Digits({a, b, d, e, f, g, h});
}

// Shared by the three counting functions below. SetUp clears it for each test, and a test that
// counts per row has to clear it again itself.
int gCalls = 0;
double Counted(double x)
{
    ++gCalls;
    return x + 1.0;
}
// Returns the new count, so two calls never give the same value within a test unless the counter
// is reset.
double Tick()
{
    return ++gCalls;
}
// Uses both the context and the argument, so a folded call made with the wrong context gives a
// wrong product.
double CountedClosure(void* context, double x)
{
    ++gCalls;
    return Offset(context) * x;
}

// Registered under the name "sqrt" below: 4 gives 40 here but 2 from the built-in, which tells the
// two apart.
double TimesTen(double x) { return x * 10.0; }
double Maximum(double a, double b) { return a > b ? a : b; }

// Records hold functions and variables alike as untyped addresses, and a function pointer needs
// reinterpret_cast to become one. The signature is lost here, so the kind given with the record
// must match the function's real argument count.
template <typename Function>
const void* Address(Function function)
{
    return reinterpret_cast<const void*>(function);
}

class ExpressionParserTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls = 0; }

    // The checks are non-fatal, so a failed compile still returns null to the caller, which must
    // test the pointer before evaluating.
    std::unique_ptr<KS::Expression> Compile(const std::string& text)
    {
        int32_t error = -1;
        std::unique_ptr<KS::Expression> expression = KS::ExpressionParser::Compile(text.c_str(), mNames, error);
        EXPECT_EQ(error, 0) << text;
        // Null and a nonzero error must go together: neither an expression with an error nor a
        // null without one is accepted.
        EXPECT_EQ(expression == nullptr, error != 0) << text;
        return expression;
    }

    // NaN equals nothing, so a text that fails to compile also fails the caller's comparison
    // instead of crashing on a null pointer.
    double Evaluate(const std::string& text)
    {
        std::unique_ptr<KS::Expression> expression = Compile(text);
        return expression != nullptr ? expression->Evaluate() : NAN;
    }

    // Returns the 1-based position Compile reported; an unexpected success is recorded as a
    // failure here as well.
    int32_t ErrorPosition(const std::string& text)
    {
        int32_t error = -1;
        std::unique_ptr<KS::Expression> expression = KS::ExpressionParser::Compile(text.c_str(), mNames, error);
        EXPECT_EQ(expression, nullptr) << text;
        return error;
    }

    // Appends, so the order of calls is the order of the records, which decides between equal
    // names. What the address and context point at must outlive the expressions compiled from the
    // record, as it is read at evaluation time.
    void Add(const char* name, const void* address, int32_t kind, void* context = nullptr)
    {
        mNames.push_back({name, address, kind, context});
    }

    // Members rather than locals of a helper, so their addresses stay valid for the whole test
    // while the values change between evaluations.
    double mX = 0.0;
    double mY = 0.0;
    std::vector<ExpressionVariable> mNames;
};

TEST_F(ExpressionParserTest, OperatorsPrecedenceAndNumbers)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"2*3^2", 18.0},
        {"10-4-3", 3.0},
        {"10/4/5", 0.5},
        {"2^3^2", 64.0},    // left-associative
        {"-2^2", 4.0},      // the sign belongs to the base
        {"-(2^2)", -4.0},
        {"2^-1", 0.5},
        {"--2", 2.0},
        {"-+-2", 2.0},
        {"1-+-1", 2.0},
        {"2*-3", -6.0},
        {"7%3", 1.0},
        {"-7%3", -1.0},     // fmod keeps the dividend's sign
        {"7.5%2", 1.5},
        {"1/0", INFINITY},
        {"1,2", 2.0},       // the comma yields its right value
        {"1,2,3", 3.0},
        {"(1,2)+1", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"2.5e-1", 0.25},
        {"1E+2", 100.0},
        {"0x10", 16.0},     // strtod's hexadecimal form
        {" 1 +\t2\n* 3 ", 7.0},
        {"sin 0.5^2", std::pow(std::sin(0.5), 2.0)},  // a one-argument function takes a power
        {"sin(1, 0.5)", std::sin(0.5)},               // its parentheses hold a list
        {"sin -0.5", std::sin(-0.5)},
        {"pi", std::numbers::pi},
        {"pi()", std::numbers::pi},
        {"2*pi", 2.0 * std::numbers::pi},
    };
    // Allows a few units in the last place, as the sine and power rows are rounded; infinity still
    // has to match exactly. For "2^3^2" the left grouping gives 8^2 = 64, where a right grouping
    // would give 512.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Evaluate(c.text), c.expected) << c.text;
    }
}

TEST_F(ExpressionParserTest, VariablesAreReadAtEachEvaluation)
{
    Add("x", &mX, ExpressionVariable::kVariable);
    Add("y", &mY, ExpressionVariable::kVariable);
    std::unique_ptr<KS::Expression> expression = Compile("x * 2 + y");
    ASSERT_NE(expression, nullptr);
    // Set only after compiling: 1 * 2 + 0.5 = 2.5 would come out as 0 had the values been taken at
    // compile time.
    mX = 1.0;
    mY = 0.5;
    EXPECT_EQ(expression->Evaluate(), 2.5);
    mX = -3.0;
    EXPECT_EQ(expression->Evaluate(), -5.5);
    // Repeated without a change, to show that an evaluation leaves nothing behind that alters the
    // next one.
    EXPECT_EQ(expression->Evaluate(), -5.5);
}

TEST_F(ExpressionParserTest, CallerNamesComeFirstAndTheFirstRecordWins)
{
    double three = 3.0;
    double shadowedX = 99.0;
    Add(nullptr, &shadowedX, ExpressionVariable::kVariable);  // never matched
    Add("pi", &three, ExpressionVariable::kVariable);
    Add("sqrt", Address(&TimesTen), ExpressionVariable::Function(1));
    Add("x", &mX, ExpressionVariable::kVariable);
    Add("x", &shadowedX, ExpressionVariable::kVariable);
    mX = 2.0;
    EXPECT_EQ(Evaluate("pi"), 3.0);
    EXPECT_EQ(Evaluate("sqrt 4"), 40.0);
    EXPECT_EQ(Evaluate("x"), 2.0);
    // Caller records hide only the built-ins whose names they use; "e" is not in the list and
    // keeps its meaning.
    EXPECT_DOUBLE_EQ(Evaluate("e"), std::numbers::e);
    // A longer or shorter name is another name.
    EXPECT_EQ(ErrorPosition("xx"), 2);
    EXPECT_EQ(ErrorPosition("sqr(4)"), 3);
}

TEST_F(ExpressionParserTest, RewrittenVariableNamesParse)
{
    // Folders become "_", an underscore in a name is doubled.
    double values[] = {1.0, 2.0, 3.0, 4.0};
    Add("stats_playerscore", &values[0], ExpressionVariable::kVariable);
    Add("a__b", &values[1], ExpressionVariable::kVariable);
    Add("parameters_parameter10", &values[2], ExpressionVariable::kVariable);
    Add("enemies_bosses_hp2", &values[3], ExpressionVariable::kVariable);
    // Each name must be read as one token, underscores and trailing digits included: 1 * 2, then 2
    // / 1, then 3 + 4.
    EXPECT_EQ(Evaluate("stats_playerscore*2"), 2.0);
    EXPECT_EQ(Evaluate("a__b/stats_playerscore"), 2.0);
    EXPECT_EQ(Evaluate("parameters_parameter10+enemies_bosses_hp2"), 7.0);
}

TEST_F(ExpressionParserTest, FunctionsAndClosuresOfEveryArity)
{
    const void* plain[] = {Address(&Plain0), Address(&Plain1), Address(&Plain2), Address(&Plain3),
                           Address(&Plain4), Address(&Plain5), Address(&Plain6), Address(&Plain7)};
    const void* closures[] = {Address(&Closure0), Address(&Closure1), Address(&Closure2), Address(&Closure3),
                              Address(&Closure4), Address(&Closure5), Address(&Closure6), Address(&Closure7)};
    const char* plainNames[] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    const char* closureNames[] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
    double offset = 0.5;
    // The arity is also the index into all four tables, so they need an entry for each arity up to
    // kMaxArity.
    for (int32_t arity = 0; arity <= ExpressionVariable::kMaxArity; ++arity) {
        Add(plainNames[arity], plain[arity], ExpressionVariable::Function(arity));
        Add(closureNames[arity], closures[arity], ExpressionVariable::Closure(arity), &offset);
    }
    for (int32_t arity = 0; arity <= ExpressionVariable::kMaxArity; ++arity) {
        std::string arguments = "(";
        double digits = 0.0;
        // For arity 3 this builds "(1, 2, 3)" and 123, so the plain function must return 123 and
        // the closure 123.5. Arity 0 leaves "()" and 0.
        for (int32_t i = 1; i <= arity; ++i) {
            arguments += std::to_string(i) + (i < arity ? ", " : "");
            digits = digits * 10.0 + i;
        }
        arguments += ")";
        // Plain0 returns its constant, not the 0 that an empty digit list stands for; Closure0
        // needs no such exception because the offset is added to 0.
        const double plainResult = arity == 0 ? 42.0 : digits;
        EXPECT_EQ(Evaluate(plainNames[arity] + arguments), plainResult) << arity;
        EXPECT_EQ(Evaluate(closureNames[arity] + arguments), digits + offset) << arity;
    }
    // Parentheses are optional without arguments; one argument needs none either.
    EXPECT_EQ(Evaluate("f0 + c0"), 42.5);
    // 7 + (3 + 0.5): the function name takes just the next operand, not the rest of the sum.
    EXPECT_EQ(Evaluate("f1 7 + c1 3"), 10.5);
    // The context is read at evaluation time, like a variable.
    std::unique_ptr<KS::Expression> expression = Compile("c2(1, 2)");
    // Changed after compiling: 12 + 100 = 112 proves that a closure without kPure is not folded,
    // even though its arguments are constants.
    offset = 100.0;
    EXPECT_EQ(expression->Evaluate(), 112.0);
}

// A position is 1-based and names the last character of the token at fault. In "1..2" the second
// number covers characters 3 and 4, so 4 is reported; in "1+max(1)" the name ends at 5. When the
// text ends too early its length is reported, but never less than 1.
TEST_F(ExpressionParserTest, ErrorPositions)
{
    Add("max", Address(&Maximum), ExpressionVariable::Function(2));
    Add("x", &mX, ExpressionVariable::kVariable);
    struct Case {
        const char* text;
        int32_t position;
    };
    const Case cases[] = {
        {"", 1},
        {"   ", 3},
        {"1+", 2},          // ended early: the text's length
        {"(1+2", 4},
        {"max(1,2", 7},
        {"pi(", 3},
        {"sqrt(", 5},
        {"1,", 2},
        {"1+*2", 3},        // the offending token
        {",1", 1},
        {"1 2", 3},
        {"1)", 2},
        {"()", 2},
        {"2 # 3", 3},
        {"\xC3\xA9", 1},    // not ASCII
        {".", 1},
        {"1..2", 4},        // "1." then ".2"
        {"1e", 2},          // "1" then the name "e"
        {"2pi", 3},
        {"x(1)", 2},
        {"max(1 2)", 7},
        {"foo+1", 3},       // an unknown name: its end
        {"PI", 2},          // names keep their case
        {"max(1)", 3},      // arguments that do not fit: the end of the function's name
        {"max(1,2,3)", 3},
        {"max 1", 3},
        {"atan2(1)", 5},
        {"pi(1)", 2},
        {"1+max(1)", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorPosition(c.text), c.position) << '"' << c.text << '"';
    }
}

// A record that cannot be called or read fails when a text uses its name, at the end of that name:
// in "1+nowhere" the two characters before it and its seven letters give 9.
TEST_F(ExpressionParserTest, RecordsThatCannotBeUsedAreErrors)
{
    Add("nowhere", nullptr, ExpressionVariable::kVariable);
    Add("nofunction", nullptr, ExpressionVariable::Function(1));
    Add("badkind", Address(&Plain1), 5);
    Add("toomany", Address(&Plain1), ExpressionVariable::Closure(8));
    Add("purevariable", &mX, ExpressionVariable::kVariable | ExpressionVariable::kPure);
    EXPECT_EQ(ErrorPosition("1+nowhere"), 9);
    EXPECT_EQ(ErrorPosition("nofunction 1"), 10);
    EXPECT_EQ(ErrorPosition("badkind 1"), 7);
    EXPECT_EQ(ErrorPosition("toomany(1)"), 7);
    EXPECT_EQ(ErrorPosition("purevariable"), 12);
    int32_t error = -1;
    // A null text is reported like an empty one, at position 1.
    EXPECT_EQ(KS::ExpressionParser::Compile(nullptr, mNames, error), nullptr);
    EXPECT_EQ(error, 1);
    // No list at all leaves the built-ins.
    std::unique_ptr<KS::Expression> expression = KS::ExpressionParser::Compile("sqrt 9", nullptr, 4, error);
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(expression->Evaluate(), 3.0);
}

TEST_F(ExpressionParserTest, PureFunctionsOfConstantsAreFoldedOnce)
{
    // Context of "scaled". Folding reads it during compilation, so it must hold its value before
    // Compile is called.
    double two = 2.0;
    Add("x", &mX, ExpressionVariable::kVariable);
    Add("pure", Address(&Counted), ExpressionVariable::Function(1) | ExpressionVariable::kPure);
    Add("impure", Address(&Counted), ExpressionVariable::Function(1));
    Add("tick", Address(&Tick), ExpressionVariable::Function(0));
    Add("scaled", Address(&CountedClosure), ExpressionVariable::Closure(1) | ExpressionVariable::kPure, &two);
    struct Case {
        const char* text;
        int32_t callsWhenCompiling;
        int32_t callsPerEvaluation;
    };
    const Case cases[] = {
        {"pure(1)", 1, 0},
        {"pure(pure(1) * 2 + 1)", 2, 0},  // folding reaches through operators
        {"scaled 3", 1, 0},               // closures too, with their context
        {"pure(x)", 0, 1},                // a variable argument is read at each evaluation
        {"pure(impure(1))", 0, 2},        // an impure argument is not constant
        {"impure(1)", 0, 1},
        {"tick(), 5", 0, 1},              // the comma still evaluates its left side
        {"pure(1) + x + pure(2)", 2, 0},
    };
    for (const Case& c : cases) {
        // SetUp clears the counter once per test, but each row needs its own count.
        gCalls = 0;
        std::unique_ptr<KS::Expression> expression = Compile(c.text);
        ASSERT_NE(expression, nullptr) << c.text;
        EXPECT_EQ(gCalls, c.callsWhenCompiling) << c.text;
        // Two evaluations tell a call made each time from one made once and remembered:
        // "pure(impure(1))" must reach 0 + 2 * 2 = 4 calls.
        expression->Evaluate();
        expression->Evaluate();
        EXPECT_EQ(gCalls, c.callsWhenCompiling + 2 * c.callsPerEvaluation) << c.text;
    }
    mX = 4.0;
    // pure adds 1: the inner call gives 2, then 2 * 2 + 1 = 5, and the outer call gives 6. Folding
    // must not change the value.
    EXPECT_EQ(Evaluate("pure(pure(1) * 2 + 1)"), 6.0);
    EXPECT_EQ(Evaluate("scaled 3"), 6.0);
    // 2 + 4 + 3: the two folded calls surround a variable that is still read from mX.
    EXPECT_EQ(Evaluate("pure(1) + x + pure(2)"), 9.0);
    EXPECT_EQ(Evaluate("tick(), 5"), 5.0);
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int32_t count)
{
    std::string result;
    for (int32_t i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

TEST_F(ExpressionParserTest, NestingIsBoundedAndFlatChainsAreNot)
{
    const int32_t limit = KS::ExpressionParser::kMaxNesting;
    EXPECT_EQ(Evaluate(Repeat("(", limit) + "1" + Repeat(")", limit)), 1.0);
    // The first parenthesis beyond the limit is the one reported, so the position is its own place
    // in the text.
    EXPECT_EQ(ErrorPosition(Repeat("(", limit + 1) + "1" + Repeat(")", limit + 1)), limit + 1);
    // Nothing closes these parentheses, yet the limit is reported and not the early end: parsing
    // stops at the first one too many instead of going 100000 levels deep.
    EXPECT_EQ(ErrorPosition(Repeat("(", 100000)), limit + 1);
    // Calls without parentheses count as nesting too. The lambda reads limit without capturing it,
    // which is allowed for a const integer initialised from a constant.
    EXPECT_DOUBLE_EQ(Evaluate(Repeat("cos ", limit) + "1"), [] {
        double value = 1.0;
        for (int32_t i = 0; i < limit; ++i) {
            value = std::cos(value);
        }
        return value;
    }());
    // Each "cos " takes four characters, and the refused name is the one after limit of them, so
    // its last letter is at 4 * limit + 3.
    EXPECT_EQ(ErrorPosition(Repeat("cos ", limit + 1) + "1"), 4 * limit + 3);
    // The outer call uses up one level, so the last of the inner ones is too deep. Its opening
    // parenthesis is character 6 * (limit + 1).
    EXPECT_EQ(ErrorPosition("atan2(" + Repeat("atan2(", limit) + "1,1),1)"), 6 * limit + 6);

    // Long flat texts neither recurse nor grow the evaluation stack.
    Add("x", &mX, ExpressionVariable::kVariable);
    mX = 1.0;
    EXPECT_EQ(Evaluate("x" + Repeat("+x", 100000)), 100001.0);
    EXPECT_EQ(Evaluate("2" + Repeat("^x", 100000)), 2.0);
    // An odd number of signs, so the result is -1; an even number would give the same 1 as a
    // parser that dropped them all.
    EXPECT_EQ(Evaluate(Repeat("-", 100001) + "x"), -1.0);
    EXPECT_EQ(Evaluate(Repeat("x,", 100000) + "3"), 3.0);
}

TEST_F(ExpressionParserTest, DeepestTextFitsTheEvaluationStack)
{
    // Every level keeps as many values waiting as it can: left operands of
    // "+", "*" and "^", and six arguments of a call that is not folded.
    Add("x", &mX, ExpressionVariable::kVariable);
    // Registered without kPure, so the calls stay in the compiled expression and their arguments
    // really have to wait on the stack.
    Add("f", Address(&Plain7), ExpressionVariable::Function(7));
    mX = 1.0;
    std::string text = "x";
    for (int32_t i = 0; i < KS::ExpressionParser::kMaxNesting; ++i) {
        // Wraps the previous text as the seventh argument, so the nesting grows inwards by one
        // call per step. Nine values wait at each level while the inner text runs: three left
        // operands and six arguments.
        text = "x+x*x^f(x,x,x,x,x,x," + text + ")";
    }
    // 1 + 1 * 1^anything at the outermost level.
    EXPECT_EQ(Evaluate("x," + text), 2.0);
}

} // namespace
