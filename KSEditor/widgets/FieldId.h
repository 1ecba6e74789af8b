#pragma once

#include <cstdio>

namespace KS {

// A widget identifier built from a format and the field index, held by the
// caller for the call it names.
struct FieldId {
    char text[64];
    FieldId(const char* format, int field) { std::snprintf(text, sizeof(text), format, field); }
    operator const char*() const { return text; }
};

} // namespace KS
