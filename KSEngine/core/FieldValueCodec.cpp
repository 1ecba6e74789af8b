/*
 * Converts field values to and from little-endian bytes. FloatCount decides for both directions
 * how many floats a kind has, while BOOLEAN is handled apart as one byte.
 */
#include "core/FieldValueCodec.h"

#include <bit>

#include "core/ByteOrder.h"

namespace KS {

size_t FieldValueCodec::FloatCount(FieldType type)
{
    switch (type) {
    case FieldType::kFloat:
        return 1;
    case FieldType::kColor:
        return 4;
    // COLOR (HSV) lands here too, so it encodes to 0 bytes and fails to decode.
    default:
        return 0;
    }
}

size_t FieldValueCodec::Encode(FieldType type, const FieldInstance::Value& value, uint8_t* out)
{
    if (type == FieldType::kBoolean) {
        out[0] = value.boolValue != 0 ? 1 : 0;
        return 1;
    }
    size_t count = FloatCount(type);
    // For a kind without floats this pointer is never read, as count is 0.
    const float* floats = type == FieldType::kColor ? value.color : &value.floatValue;
    for (size_t i = 0; i < count; ++i) {
        StoreLittleEndian32(out + 4 * i, std::bit_cast<uint32_t>(floats[i]));
    }
    return 4 * count;
}

bool FieldValueCodec::Decode(FieldType type, const uint8_t* bytes, size_t size, FieldInstance::Value& value)
{
    if (type == FieldType::kBoolean) {
        if (bytes == nullptr || size < 1) {
            return false;
        }
        value.boolValue = bytes[0] != 0 ? 1 : 0;
        return true;
    }
    size_t count = FloatCount(type);
    // A COLOR needs 4 * 4 = 16 bytes; checking before the first write keeps value from being half
    // filled.
    if (count == 0 || bytes == nullptr || size < 4 * count) {
        return false;
    }
    float* floats = type == FieldType::kColor ? value.color : &value.floatValue;
    for (size_t i = 0; i < count; ++i) {
        floats[i] = std::bit_cast<float>(LoadLittleEndian32(bytes + 4 * i));
    }
    return true;
}

} // namespace KS
