/*
 * Repairs text by walking it sequence by sequence. Utf8Text asks Utf8SequenceLength at each step:
 * a sequence with a length is copied whole, while a 0 uses up one byte and writes a replacement
 * character.
 */
#include "mcpserver/Utf8Text.h"

#include <algorithm>
#include <cstdint>

namespace KS {

size_t Utf8SequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&text](size_t index) { return uint8_t(text[index]); };
    // Precondition: at is below text.size(), as the loop in Utf8Text ensures.
    const uint8_t lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F lies past
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text is refused before
    // its second byte is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t index = at + 2; index < at + length; ++index) {
        if (byte(index) < 0x80 || byte(index) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string Utf8Text(std::string_view text)
{
    // Names and labels are nearly always ASCII: those are copied whole.
    const auto firstHigh = std::find_if(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; });
    if (firstHigh == text.end()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so good text right behind a broken sequence survives: E2
            // 82 41 gives two U+FFFD and then "A".
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

} // namespace KS
