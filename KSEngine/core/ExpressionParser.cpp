/*
 * Compiles expression text to postfix steps by recursive descent, looking at one token at a time.
 * Control falls from ParseList through sums, products and powers to ParseBase, so the loosest
 * operator sits at the top and each operation is emitted after its operands. Emit folds constant
 * work on the way. Each parse method that succeeds leaves the tokenizer on the first token it did
 * not use; a failure is recorded by Fail and returned as false up to Compile, which then drops the
 * program.
 */
#include "core/ExpressionParser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/ExpressionBuiltins.h"
#include "core/Log.h"

namespace KS {

namespace {

using Op = ExpressionInstruction::Op;
using Token = ExpressionTokenizer::Type;

// Each nesting level keeps at most four left operands waiting (",", "+", "*",
// "^") and six finished arguments of a call; the innermost adds one value.
constexpr int32_t kMaxWaitingPerLevel = 4 + ExpressionVariable::kMaxArity - 1;
// Evaluate does not check its stack index, so this bound has to hold at compile time. With ten
// values waiting per level, a capacity of 512 allows a nesting of up to 50: 10 * 51 + 1 = 511.
static_assert(Expression::kStackCapacity >= kMaxWaitingPerLevel * (ExpressionParser::kMaxNesting + 1) + 1);

// A symbol's index in the string picks the operation at the same index in the array below it, so
// both must keep the same order: "%" is at 2, as is kModulo.
constexpr const char kAdditive[] = "+-";
constexpr Op kAdditiveOps[] = {Op::kAdd, Op::kSubtract};
constexpr const char kMultiplicative[] = "*/%";
constexpr Op kMultiplicativeOps[] = {Op::kMultiply, Op::kDivide, Op::kModulo};
constexpr const char kExponent[] = "^";
constexpr Op kExponentOps[] = {Op::kPower};
constexpr const char kSeparator[] = ",";
constexpr Op kSeparatorOps[] = {Op::kComma};

ExpressionInstruction Constant(double value)
{
    ExpressionInstruction step;
    step.value = value;
    return step;
}

// Marked pure so that Emit may fold it: "2 * 3" is stored as the single constant 6.
ExpressionInstruction Operation(Op op, uint8_t arity)
{
    ExpressionInstruction step;
    step.op = op;
    step.arity = arity;
    step.pure = true;
    return step;
}

// The call a function record stands for; false for a record no call can be made from.
bool MakeCall(const ExpressionVariable& record, ExpressionInstruction& call)
{
    // The pure flag is removed first, as it would upset the range test. The arity is the distance
    // from the first kind of the group, so function kinds must be numbered below closure kinds,
    // each group in arity order.
    const int32_t kind = record.kind & ~ExpressionVariable::kPure;
    const int32_t lastClosure = ExpressionVariable::Closure(ExpressionVariable::kMaxArity);
    if (record.address == nullptr || kind < ExpressionVariable::kFunction0 || kind > lastClosure) {
        return false;
    }
    const bool closure = kind >= ExpressionVariable::kClosure0;
    call.op = closure ? Op::kClosure : Op::kCall;
    call.arity = uint8_t(kind - (closure ? ExpressionVariable::kClosure0 : ExpressionVariable::kFunction0));
    call.pure = (record.kind & ExpressionVariable::kPure) != 0;
    call.address = record.address;
    call.context = record.context;
    return true;
}

} // namespace

// On return errorPosition is 0 for success and otherwise the place of the error, 1 for a null
// text. The names array is read only during this call, but the addresses and contexts in it are
// copied into the program and must stay valid while the expression is used.
std::unique_ptr<Expression> ExpressionParser::Compile(const char* text, const ExpressionVariable* names,
                                                      size_t nameCount, int32_t& errorPosition)
{
    errorPosition = 1;
    if (text == nullptr) {
        KS_ERROR("No expression text to compile");
        return nullptr;
    }
    ExpressionParser parser(text, names, nameCount);
    // A complete list followed by more text is an error too: "1 2" fails at the 2.
    if (parser.ParseList() && parser.mTokenizer.GetType() != Token::kEnd) {
        parser.Fail(parser.mTokenizer.GetErrorPosition());
    }
    if (parser.mErrorPosition != 0) {
        errorPosition = parser.mErrorPosition;
        return nullptr;
    }
    errorPosition = 0;
    return std::make_unique<Expression>(std::move(parser.mProgram));
}

std::unique_ptr<Expression> ExpressionParser::Compile(const char* text, const std::vector<ExpressionVariable>& names,
                                                      int32_t& errorPosition)
{
    return Compile(text, names.data(), names.size(), errorPosition);
}

ExpressionParser::ExpressionParser(const char* text, const ExpressionVariable* names, size_t nameCount)
    : mTokenizer(text), mNames(names), mNameCount(names != nullptr ? nameCount : 0)
{
}

// The comma binds loosest and keeps its right value, so "1, 2" gives 2.
bool ExpressionParser::ParseList()
{
    return ParseChain(&ExpressionParser::ParseExpression, kSeparator, kSeparatorOps);
}

bool ExpressionParser::ParseExpression()
{
    return ParseChain(&ExpressionParser::ParseTerm, kAdditive, kAdditiveOps);
}

bool ExpressionParser::ParseTerm()
{
    return ParseChain(&ExpressionParser::ParseFactor, kMultiplicative, kMultiplicativeOps);
}

// Powers group from the left and a sign belongs to its operand: "2^3^2" is 64 and "-2^2" is 4.
bool ExpressionParser::ParseFactor()
{
    return ParseChain(&ExpressionParser::ParsePower, kExponent, kExponentOps);
}

// Emitting each operation right after its right operand groups from the left: "10 - 4 - 3" becomes
// 6, then 3.
bool ExpressionParser::ParseChain(bool (ExpressionParser::*parseOperand)(), const char* symbols, const Op* ops)
{
    if (!(this->*parseOperand)()) {
        return false;
    }
    for (;;) {
        const Token type = mTokenizer.GetType();
        // strchr also finds the terminating zero, whose index lies past the end of ops, so only
        // operator and separator tokens are looked up.
        const char* symbol = type == Token::kOperator || type == Token::kSeparator
                                 ? std::strchr(symbols, mTokenizer.GetSymbol())
                                 : nullptr;
        if (symbol == nullptr) {
            return true;
        }
        mTokenizer.Next();
        if (!(this->*parseOperand)()) {
            return false;
        }
        Emit(Operation(ops[symbol - symbols], 2));
    }
}

bool ExpressionParser::ParsePower()
{
    // A run of signs is one negation or none, so "------1" builds no chain.
    bool negate = false;
    while (mTokenizer.GetType() == Token::kOperator &&
           (mTokenizer.GetSymbol() == '-' || mTokenizer.GetSymbol() == '+')) {
        negate = negate != (mTokenizer.GetSymbol() == '-');
        mTokenizer.Next();
    }
    if (!ParseBase()) {
        return false;
    }
    if (negate) {
        Emit(Operation(Op::kNegate, 1));
    }
    return true;
}

bool ExpressionParser::ParseBase()
{
    switch (mTokenizer.GetType()) {
    case Token::kNumber:
        Emit(Constant(mTokenizer.GetNumber()));
        mTokenizer.Next();
        return true;
    case Token::kName:
        return ParseName();
    case Token::kOpen:
        // The failing paths below skip Leave, which does no harm because a failure ends the whole
        // parse.
        if (!Enter(mTokenizer.GetErrorPosition())) {
            return false;
        }
        mTokenizer.Next();
        if (!ParseList()) {
            return false;
        }
        if (mTokenizer.GetType() != Token::kClose) {
            return Fail(mTokenizer.GetErrorPosition());
        }
        mTokenizer.Next();
        Leave();
        return true;
    default:
        return Fail(mTokenizer.GetErrorPosition());
    }
}

bool ExpressionParser::ParseName()
{
    // Taken before the tokenizer moves on, so a wrong argument count can still be reported at the
    // name.
    const int32_t namePosition = mTokenizer.GetErrorPosition();
    const ExpressionVariable* record = FindName();
    if (record == nullptr) {
        return Fail(namePosition);
    }
    // The step is left impure, so Emit never folds it and the variable is read at each evaluation.
    // A variable without an address falls through to MakeCall, which refuses it.
    if (record->kind == ExpressionVariable::kVariable && record->address != nullptr) {
        ExpressionInstruction variable;
        variable.op = Op::kVariable;
        variable.address = record->address;
        Emit(variable);
        mTokenizer.Next();
        return true;
    }
    ExpressionInstruction call;
    if (!MakeCall(*record, call)) {
        KS_ERROR("Expression name '%s' has kind %d or no address; it cannot be used", record->name, record->kind);
        return Fail(namePosition);
    }
    mTokenizer.Next();
    // A single argument needs no parentheses and takes just one signed operand: "sqrt 16 + 9" is 4
    // + 9 = 13. Enter is needed because "sin sin sin x" recurses without any parenthesis.
    if (call.arity == 1) {
        if (!Enter(namePosition) || !ParsePower()) {
            return false;
        }
        Leave();
    } else if (!ParseArguments(call.arity, namePosition)) {
        return false;
    }
    Emit(call);
    return true;
}

bool ExpressionParser::ParseArguments(int32_t arity, int32_t namePosition)
{
    if (mTokenizer.GetType() != Token::kOpen) {
        // Without arguments the parentheses may be left out.
        return arity == 0 || Fail(namePosition);
    }
    if (!Enter(mTokenizer.GetErrorPosition())) {
        return false;
    }
    mTokenizer.Next();
    for (int32_t i = 0; i < arity; ++i) {
        // ParseExpression rather than ParseList, which would swallow the commas between arguments.
        if (!ParseExpression()) {
            return false;
        }
        // "pow(2)" meets ")" where "," is due and "pow(2, 3, 4)" meets "," where ")" is due; both
        // blame the name, while "pow(2 3)" blames the 3.
        const Token expected = i + 1 == arity ? Token::kClose : Token::kSeparator;
        if (mTokenizer.GetType() != expected) {
            // A "," or ")" in the wrong place means a wrong number of arguments: the name is at fault.
            const Token type = mTokenizer.GetType();
            const bool miscounted = type == Token::kSeparator || type == Token::kClose;
            return Fail(miscounted ? namePosition : mTokenizer.GetErrorPosition());
        }
        if (expected == Token::kSeparator) {
            mTokenizer.Next();
        }
    }
    // Only a function without arguments can fail here, as the loop has already checked the ")" for
    // the others: "pi(3)" blames the name, "pi(" the end of the text.
    if (mTokenizer.GetType() != Token::kClose) {
        const bool ended = mTokenizer.GetType() == Token::kEnd;
        return Fail(ended ? mTokenizer.GetErrorPosition() : namePosition);
    }
    mTokenizer.Next();
    Leave();
    return true;
}

// The first match wins, so a caller's name hides a built-in of the same name.
const ExpressionVariable* ExpressionParser::FindName() const
{
    const char* name = mTokenizer.GetName();
    const size_t length = mTokenizer.GetNameLength();
    for (size_t i = 0; i < mNameCount; ++i) {
        if (mNames[i].HasName(name, length)) {
            return &mNames[i];
        }
    }
    return ExpressionBuiltins::Find(name, length);
}

// Bounds both the parser's own recursion and the number of values an evaluation can have waiting.
bool ExpressionParser::Enter(int32_t position)
{
    if (mNesting == kMaxNesting) {
        return Fail(position);
    }
    ++mNesting;
    return true;
}

void ExpressionParser::Emit(const ExpressionInstruction& step)
{
    // Cannot wrap below zero, since each operand parsed before this step left at least one step in
    // the program.
    const size_t first = mProgram.size() - step.arity;
    const bool constantArguments = std::all_of(mProgram.begin() + first, mProgram.end(),
                                               [](const ExpressionInstruction& s) { return s.op == Op::kConstant; });
    // "x + 2 + 3" keeps both additions, because the second finds an addition, not a constant, to
    // its left. A pure function without arguments, such as pi, passes the test and becomes a
    // constant.
    if (!step.pure || !constantArguments) {
        mProgram.push_back(step);
        return;
    }
    // The arguments are the last `arity` complete values; all being constants, each is one step.
    double arguments[ExpressionVariable::kMaxArity] = {};
    for (size_t i = 0; i < step.arity; ++i) {
        arguments[i] = mProgram[first + i].value;
    }
    mProgram.resize(first);
    // Evaluate runs the same Apply, so folding follows the same rules as a step left in the
    // program.
    mProgram.push_back(Constant(step.Apply(arguments)));
}

bool ExpressionParser::Fail(int32_t position)
{
    // Zero means no error yet, so the positions passed in must not be 0; the first one recorded is
    // kept.
    if (mErrorPosition == 0) {
        mErrorPosition = position;
    }
    return false;
}

} // namespace KS
