#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Expression.h"
#include "core/ExpressionInstruction.h"
#include "core/ExpressionTokenizer.h"
#include "core/ExpressionVariable.h"

namespace KS {

// Compiles expression texts:
//   list   = expr {"," expr}                      the comma yields the right value
//   expr   = term {("+" | "-") term}
//   term   = factor {("*" | "/" | "%") factor}     "%" is fmod
//   factor = power {"^" power}                      left-associative: 2^3^2 is 64
//   power  = {"-" | "+"} base                       so -2^2 is 4
//   base   = number | variable | function0 ["(" ")"] | function1 power
//          | functionN "(" expr {"," expr} ")" | "(" list ")"
// Names are looked up in the caller's list first, then among the built-ins.
// Pure functions and operators whose arguments are all constant are
// evaluated here, once, instead of at every evaluation.
class ExpressionParser {
public:
    // Deeper parentheses and function applications are refused, so no text can exhaust the stack.
    static constexpr int32_t kMaxNesting = 32;

    // Null on failure. errorPosition is 0 on success, else the 1-based
    // position of the character where compiling stopped: the end of the
    // offending token, the text's length when the text ends too early, the end
    // of a function's name when its arguments do not fit it.
    static std::unique_ptr<Expression> Compile(const char* text, const ExpressionVariable* names, size_t nameCount,
                                               int32_t& errorPosition);
    static std::unique_ptr<Expression> Compile(const char* text, const std::vector<ExpressionVariable>& names,
                                               int32_t& errorPosition);

private:
    using Op = ExpressionInstruction::Op;

    ExpressionParser(const char* text, const ExpressionVariable* names, size_t nameCount);

    bool ParseList();
    bool ParseExpression();
    bool ParseTerm();
    bool ParseFactor();
    bool ParsePower();
    bool ParseBase();
    bool ParseName();
    bool ParseArguments(int32_t arity, int32_t namePosition);
    // operand {symbol operand}, each symbol standing for the Op at the same index.
    bool ParseChain(bool (ExpressionParser::*parseOperand)(), const char* symbols, const Op* ops);

    const ExpressionVariable* FindName() const;
    bool Enter(int32_t position);
    void Leave() { --mNesting; }
    void Emit(const ExpressionInstruction& step);
    bool Fail(int32_t position);

    ExpressionTokenizer mTokenizer;
    const ExpressionVariable* mNames = nullptr;
    size_t mNameCount = 0;
    std::vector<ExpressionInstruction> mProgram;
    int32_t mNesting = 0;        // parentheses and function applications open around the current token
    int32_t mErrorPosition = 0;  // 0 until the first fault; parsing stops there
};

} // namespace KS
