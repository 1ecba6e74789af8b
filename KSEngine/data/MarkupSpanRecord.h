#pragma once

#include <cstdint>

#include "core/Color.h"

namespace KS {

// One span of a scanned text, handed to the editor in arrays, so it stays a
// plain record. The style is the one in force before the span: for a text run
// the style of its text, for a tag the style just before the tag.
struct MarkupSpanRecord {
    enum Kind : uint32_t {
        kText = 0,
        kRef = 1,
        kVar = 2,
        kPage = 3,   // "p"
        kClear = 4,  // "c" or "clear"
        kWait = 5,
    };

    uint32_t kind = kText;
    int32_t start = 0;  // byte offset of the span's first byte in the UTF-8 text
    int32_t end = 0;    // byte offset just past the span's last byte
    Color color;        // white without a colour tag in force
    float size = 0.0f;  // text size factor, 1 without a size tag in force
    uint8_t hasColor = 0;
    uint8_t bold = 0;    // 1 while at least one bold tag is open
    uint8_t italic = 0;  // 1 while at least one italic tag is open
};

} // namespace KS
