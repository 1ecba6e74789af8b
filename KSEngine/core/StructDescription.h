#pragma once

#include <cstdint>

#include "core/FieldInfo.h"

namespace KS {

// One static record per describable class (a file-level sDescription).
struct StructDescription {
    uint32_t typeIdentifier = 0;        // the class's four-character type code
    const char* name = nullptr;         // "Aseprite Import Settings"
    const char* description = nullptr;  // "Import settings for Aseprite files."
    int32_t fieldCount = 0;
    const FieldInfo* fields = nullptr;  // the class's sFields, in display order
};

// Index of the first field with that id; -1 when none (or no description).
int32_t GetFieldIndex(const StructDescription* description, uint32_t id);

// True for a null description or one without fields.
bool HasNoFields(const StructDescription* description);

} // namespace KS
