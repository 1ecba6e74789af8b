#include "core/Utf8Cursor.h"

#include <utf8.h>

namespace KS {

namespace {

// Bytes that a sequence starting with this lead byte claims; 1 for a byte
// that stands alone (ASCII or stray).
size_t SequenceLength(uint8_t lead)
{
    if (lead >= 192 && lead <= 223) {
        return 2;
    }
    if (lead >= 224 && lead <= 239) {
        return 3;
    }
    if (lead >= 240 && lead <= 247) {
        return 4;
    }
    return 1;
}

} // namespace

Utf8Cursor::Utf8Cursor(const char* bytes, size_t length)
    : mBytes(reinterpret_cast<const uint8_t*>(bytes)), mLength(bytes == nullptr ? 0 : length), mPosition(0)
{
}

bool Utf8Cursor::Next(uint32_t& codePoint)
{
    if (mPosition >= mLength) {
        return false;
    }
    const uint8_t* start = mBytes + mPosition;
    if (SequenceLength(*start) > mLength - mPosition) {
        // The unchecked decoder would read the missing bytes from beyond the text.
        codePoint = *start;
        ++mPosition;
        return true;
    }
    const uint8_t* cursor = start;
    codePoint = utf8::unchecked::next(cursor);
    mPosition += size_t(cursor - start);
    return true;
}

} // namespace KS
