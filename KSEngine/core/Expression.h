#pragma once

#include <cstdint>
#include <vector>

#include "core/ExpressionInstruction.h"

namespace KS {

// A compiled expression (made by ExpressionParser). Evaluating it again reads
// the variables anew and calls the functions that were not folded; it never
// changes the expression, so one compiled text serves every frame.
class Expression {
public:
    // Values an evaluation may hold at once; the parser's nesting bound keeps every program within it.
    static constexpr int32_t kStackCapacity = 512;

    explicit Expression(std::vector<ExpressionInstruction> program);

    double Evaluate() const;

private:
    std::vector<ExpressionInstruction> mProgram;  // postfix, leaves exactly one value
};

} // namespace KS
