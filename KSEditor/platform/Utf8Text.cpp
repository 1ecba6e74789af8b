#include "platform/Utf8Text.h"

#include <cstdint>

namespace KS {

namespace {

// Bytes of the sequence a lead byte starts; 0 for a byte that starts none.
size_t SequenceLength(uint8_t lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool Utf8Text::IsValid(const char* text, size_t length)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t position = 0;
    while (position < length) {
        const uint8_t lead = bytes[position];
        const size_t count = SequenceLength(lead);
        if (count == 0 || count > length - position) {
            return false;
        }
        for (size_t i = 1; i < count; ++i) {
            if (!IsContinuation(bytes[position + i])) {
                return false;
            }
        }
        if (count > 1) {
            const uint8_t second = bytes[position + 1];
            // Overlong three- and four-byte forms, surrogates, and past U+10FFFF.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
                return false;
            }
        }
        position += count;
    }
    return true;
}

size_t Utf8Text::CutLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit) {
        return length;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t cut = limit;
    // The first byte dropped continues a sequence: drop that sequence whole.
    while (cut > 0 && IsContinuation(bytes[cut])) {
        --cut;
    }
    return cut;
}

} // namespace KS
