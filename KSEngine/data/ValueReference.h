#pragma once

#include <cstdint>

namespace KS {

// A number a designer types in or binds to a variable. Only the constant form
// exists so far: Get answers the constant and Set stores it, in any pool.
class ValueReference {
public:
    ValueReference() = default;
    explicit ValueReference(double constant) : mConstant(constant) {}

    double Get(int32_t pool) const
    {
        (void)pool;
        return mConstant;
    }
    void Set(double value, int32_t pool)
    {
        (void)pool;
        mConstant = value;
    }

private:
    double mConstant = 0.0;
};

} // namespace KS
