#pragma once

#include <cstdint>

namespace KS {

class Archive;
class ValueReference;

// A value reference stored as an archive entry of its own: its 16-byte info.
class ValueReferenceEntry {
public:
    // A copied entry of the type under parent; its index, -1 when the archive refuses it.
    static int32_t Add(Archive& archive, int32_t type, int32_t parent, const ValueReference& value);
    // The first child of parent with the type. A missing or short child gives
    // the constant 0 and false, so a file from before the field loads as 0.
    static bool Read(const Archive& archive, int32_t parent, int32_t type, ValueReference& value, int32_t pool);
};

} // namespace KS
