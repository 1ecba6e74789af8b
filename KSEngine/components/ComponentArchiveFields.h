#pragma once

#include <cstdint>

#include "core/Color.h"

namespace KS {

class Archive;
class ValueReference;

// The stored forms of component fields, as children of a component's entry:
// numbers that may be bound to variables as the 16-byte value-reference
// record, flags as one byte, indices as an int32, colours as four floats.
// Readers take the first child of a tag and keep the fallback when it is
// missing or too short.
class ComponentArchiveFields {
public:
    // The component's own entry: its type with a one-byte payload 0.
    static int32_t AddComponentEntry(Archive& archive, int32_t type, int32_t parent);

    static void WriteNumber(Archive& archive, int32_t tag, int32_t parent, const ValueReference& value);
    static void WriteFlag(Archive& archive, int32_t tag, int32_t parent, bool value);
    static void WriteInteger(Archive& archive, int32_t tag, int32_t parent, int32_t value);
    static void WriteColor(Archive& archive, int32_t tag, int32_t parent, const Color& value);

    // A missing number becomes the constant fallback; a bound one re-links in pool.
    static void ReadNumber(const Archive& archive, int32_t tag, int32_t parent, double fallback, int32_t pool,
                           ValueReference& value);
    static bool ReadFlag(const Archive& archive, int32_t tag, int32_t parent, bool fallback);
    static int32_t ReadInteger(const Archive& archive, int32_t tag, int32_t parent, int32_t fallback);
    static Color ReadColor(const Archive& archive, int32_t tag, int32_t parent, const Color& fallback);
};

} // namespace KS
