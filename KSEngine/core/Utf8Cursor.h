#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// Walks UTF-8 text one code point at a time, leniently: a lead byte 192-223,
// 224-239 or 240-247 starts a 2-, 3- or 4-byte sequence whose continuation
// bytes are not checked, and any other byte of 128 or above is a code point of
// its own value. A sequence cut short by the end of the text is never read
// past the end: its bytes come out one by one as such stray bytes.
class Utf8Cursor {
public:
    Utf8Cursor(const char* bytes, size_t length);

    // False at the end of the text; otherwise the next code point, whose bytes
    // run from the previous Position() up to the new one.
    bool Next(uint32_t& codePoint);
    size_t Position() const { return mPosition; }

private:
    const uint8_t* mBytes;
    size_t mLength;
    size_t mPosition;  // byte offset of the next code point, at most mLength
};

} // namespace KS
