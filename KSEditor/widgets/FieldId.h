#pragma once

#include <cstddef>

namespace KS {

// A widget identifier built from a format and the field index (and a second
// number for formats with two "%d"), held by the caller for the call it
// names. Only "%d" is replaced: a frame formats hundreds of these, so they
// skip printf.
struct FieldId {
    char text[64];
    FieldId(const char* format, int field) { Format(format, field, 0); }
    FieldId(const char* format, int first, int second) { Format(format, first, second); }
    operator const char*() const { return text; }

private:
    void Format(const char* format, int first, int second);
};

} // namespace KS
