#pragma once

#include <cstddef>
#include <cstdint>

#include "core/FieldInstance.h"
#include "core/FieldType.h"

namespace KS {

// The stored bytes of one field value, little-endian: a FLOAT as 4 bytes, a
// COLOR as 4 floats r, g, b, a, a BOOLEAN as one byte 0 or 1. Other kinds
// have no stored form yet.
class FieldValueCodec {
public:
    static constexpr size_t kMaxSize = 16;

    // Bytes written into out (kMaxSize at most); 0 for a kind without a stored form.
    static size_t Encode(FieldType type, const FieldInstance::Value& value, uint8_t* out);
    // False, leaving value unchanged, for a kind without a stored form or fewer bytes than it needs.
    static bool Decode(FieldType type, const uint8_t* bytes, size_t size, FieldInstance::Value& value);

private:
    // Floats in the value of that kind; 0 for a kind without a stored form.
    static size_t FloatCount(FieldType type);
};

} // namespace KS
