#include "core/Expression.h"

#include <utility>

namespace KS {

Expression::Expression(std::vector<ExpressionInstruction> program) : mProgram(std::move(program)) {}

double Expression::Evaluate() const
{
    // A fixed stack: no allocation per evaluation, and no recursion however the text nests.
    double stack[kStackCapacity];
    int32_t top = 0;
    for (const ExpressionInstruction& step : mProgram) {
        top -= step.arity;
        stack[top] = step.Apply(stack + top);
        ++top;
    }
    return stack[0];
}

} // namespace KS
