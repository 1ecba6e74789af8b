#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KS {

// One name an expression may use: a variable read at evaluation time or a
// function of 0 to kMaxArity arguments. Callers keep these in a list; the
// first record that carries a name wins, and all of them win over the
// built-in functions. The record only points: the name, the value and the
// context must outlive every expression compiled against it.
struct ExpressionVariable {
    static constexpr int32_t kVariable = 0;   // address: the double read at each evaluation
    static constexpr int32_t kFunction0 = 8;  // + arity; address: double (*)(double...)
    static constexpr int32_t kClosure0 = 16;  // + arity; address: double (*)(void* context, double...)
    static constexpr int32_t kPure = 32;      // or-ed in: constant arguments are folded when compiling
    static constexpr int32_t kMaxArity = 7;

    static constexpr int32_t Function(int32_t arity) { return kFunction0 + arity; }
    static constexpr int32_t Closure(int32_t arity) { return kClosure0 + arity; }

    const char* name = nullptr;     // letters, digits and '_', starting with a letter; null is never matched
    const void* address = nullptr;  // the variable's double or the function
    int32_t kind = kVariable;
    void* context = nullptr;        // handed to closures as their first argument; unused otherwise

    // True when the name is exactly the first `length` characters of text.
    bool HasName(const char* text, size_t length) const
    {
        return name != nullptr && std::strncmp(name, text, length) == 0 && name[length] == '\0';
    }
};

} // namespace KS
