#pragma once

#include <cstdint>

namespace KS {

// One step of a compiled expression, in postfix order: it takes `arity`
// values from the evaluation stack and pushes one.
struct ExpressionInstruction {
    enum class Op : uint8_t {
        kConstant,  // pushes value
        kVariable,  // pushes the double at address, read now
        kCall,      // address is double (*)(double...)
        kClosure,   // address is double (*)(void*, double...), context passed first
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kModulo,    // fmod
        kPower,
        kNegate,
        kComma,     // drops the left value, keeps the right one
    };

    Op op = Op::kConstant;
    uint8_t arity = 0;      // values taken, 0 to ExpressionVariable::kMaxArity
    bool pure = false;      // same arguments give the same result, so constant arguments may be folded
    double value = 0.0;     // Constant only
    const void* address = nullptr;
    void* context = nullptr;

    // The value this step pushes, given the arity values it takes (oldest first).
    double Apply(const double* arguments) const;
};

} // namespace KS
