/*
 * Compares two numbers by a method number and packs such a comparison into a fixed 40-byte record.
 * Holds narrows both operands to float and uses NearlyEqual for each method that involves
 * equality. Store and Load share one set of offsets, which makes those offsets part of the stored
 * format.
 */
#include "actions/VariableComparison.h"

#include <cmath>
#include <cstring>

#include "core/ByteOrder.h"

namespace KS {

const char* const VariableComparison::sTestTypeNames[kMethodCount] = {
    "Equal", "Not Equal", "Greater Than", "Less Than", "Greater Than or Equal To", "Less Than or Equal To",
};

bool VariableComparison::NearlyEqual(double a, double b)
{
    // From 128 upwards neighbouring floats lie about 0.000015 apart, more than the tolerance, so
    // there only identical values count as equal.
    const float difference = float(a) - float(b);
    return std::fabs(difference) < kTolerance;
}

bool VariableComparison::Holds(int32_t method, double variable, double value)
{
    const float left = float(variable);
    const float right = float(value);
    const bool equal = NearlyEqual(variable, value);
    switch (method) {
    case kEqual:
        return equal;
    case kNotEqual:
        return !equal;
    case kGreaterThan:
        // The strict tests ignore the tolerance: 5.000005 against 5 is both Equal and Greater
        // Than.
        return left > right;
    case kLessThan:
        return left < right;
    case kGreaterOrEqual:
        return left > right || equal;
    case kLessOrEqual:
        return left < right || equal;
    default:
        return false;
    }
}

const char* VariableComparison::GetMethodName(int32_t method)
{
    return method >= 0 && method < kMethodCount ? sTestTypeNames[method] : "????";
}

namespace {

constexpr size_t kVariableOffset = 0;
constexpr size_t kMethodOffset = 16;
constexpr size_t kValueOffset = 24;

void LoadReference(const uint8_t* bytes, size_t length, size_t offset, ValueReference& reference, int32_t pool)
{
    if (length >= offset + ValueReference::Info::kStoredSize) {
        const ValueReference::Info info = ValueReference::Info::Load(bytes + offset);
        reference.DeserializeFromInfo(&info, pool);
    } else {
        reference.DeserializeFromInfo(nullptr, pool);
    }
}

} // namespace

void VariableComparison::Record::Store(uint8_t* bytes) const
{
    // Clearing first gives the fill bytes 20 to 23 a fixed content; the buffer must have room for
    // kSize bytes.
    std::memset(bytes, 0, kSize);
    variable.SerializeToInfo().Store(bytes + kVariableOffset);
    StoreLittleEndian32(bytes + kMethodOffset, uint32_t(method));
    value.SerializeToInfo().Store(bytes + kValueOffset);
}

void VariableComparison::Record::Load(const uint8_t* bytes, size_t length, int32_t pool)
{
    // A length of 0 fails every bounds check below, so a null pointer is never read.
    if (bytes == nullptr) {
        length = 0;
    }
    LoadReference(bytes, length, kVariableOffset, variable, pool);
    // A 20-byte record still yields its method, as 16 + 4 fits, while the value, which needs 24 +
    // 16 = 40 bytes, falls back.
    method = length >= kMethodOffset + 4 ? int32_t(LoadLittleEndian32(bytes + kMethodOffset)) : int32_t(kEqual);
    LoadReference(bytes, length, kValueOffset, value, pool);
}

} // namespace KS
