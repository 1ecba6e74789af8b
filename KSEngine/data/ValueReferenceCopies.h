#pragma once

#include <cstdint>

#include "data/ValueReference.h"

namespace KS {

// Copies, as T, of the constants among Count value references a frame reads,
// so a component keeps them beside its other per-frame fields and its frame
// does not touch the references' memory. A copy is read only while its
// reference is a constant; a bound one is read through the reference. The
// owner calls Keep after every change of the references.
template <int32_t Count, typename T>
class ValueReferenceCopies {
public:
    static_assert(Count <= 8, "one bit per reference");

    // Forgets every copy; Keep then copies each constant one again.
    void Clear() { mConstants = 0; }
    void Keep(int32_t index, const ValueReference& value)
    {
        if (value.IsConstant()) {
            mConstants = uint8_t(mConstants | (1u << index));
            mCopies[index] = T(value.Get(0));
        }
    }
    // The value of reference index, which value is.
    T Read(int32_t index, const ValueReference& value, int32_t pool) const
    {
        return (mConstants >> index) & 1u ? mCopies[index] : T(value.Get(pool));
    }

private:
    uint8_t mConstants = 0;  // bit i: mCopies[i] holds reference i's constant
    T mCopies[Count] = {};
};

} // namespace KS
