#pragma once

#include <cstddef>
#include <cstdint>

#include "data/ValueReference.h"

namespace KS {

// How the check-variable and wait-for-variable actions compare a variable
// with a value. Both operands are narrowed to single precision first, and
// equality allows the designer's tolerance, so a value typed as 0.1 matches a
// variable that arithmetic left at 0.1000001.
class VariableComparison {
public:
    enum Method : int32_t {
        kEqual = 0,
        kNotEqual = 1,
        kGreaterThan = 2,
        kLessThan = 3,
        kGreaterOrEqual = 4,
        kLessOrEqual = 5,
    };
    static constexpr int32_t kMethodCount = 6;
    static constexpr float kTolerance = 0.00001f;

    // "Equal" to "Less Than or Equal To", the option texts of the method fields.
    static const char* const sTestTypeNames[kMethodCount];

    // |float(a) - float(b)| below the tolerance, the difference taken in single
    // precision; a NaN is equal to nothing.
    static bool NearlyEqual(double a, double b);
    // False for a method outside 0 to 5, which only a damaged file holds.
    static bool Holds(int32_t method, double variable, double value);
    // The method's name; "????" outside the table.
    static const char* GetMethodName(int32_t method);

    // The packed record both actions store: the variable's value record at 0,
    // the method as an i32 at 16, 4 fill bytes, the value's record at 24.
    struct Record {
        static constexpr size_t kSize = 40;

        ValueReference variable;
        int32_t method = kEqual;
        ValueReference value;

        void Store(uint8_t* bytes) const;
        // Reads the parts that lie wholly within length bytes; a part past
        // the end becomes the constant 0 or method 0, as an older, shorter
        // record left it unset.
        void Load(const uint8_t* bytes, size_t length, int32_t pool);
    };
};

} // namespace KS
