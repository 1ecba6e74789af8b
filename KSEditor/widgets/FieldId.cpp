/*
 * Expands up to two "%d" into the fixed buffer, so "##v%d_%d" with 12 and -3 gives "##v12_-3".
 */
#include "widgets/FieldId.h"

namespace KS {

void FieldId::Format(const char* format, int first, int second)
{
    const int numbers[2] = {first, second};
    int used = 0;
    size_t at = 0;
    // The last byte is kept for the terminator; longer results are cut at 63 characters.
    constexpr size_t kLast = sizeof(text) - 1;
    for (const char* c = format; *c != 0 && at < kLast; ++c) {
        // A third "%d" and any other "%" sequence are copied as they stand.
        if (c[0] != '%' || c[1] != 'd' || used == 2) {
            text[at++] = *c;
            continue;
        }
        ++c;
        const long long value = numbers[used++];
        // Negating in unsigned arithmetic keeps the smallest int representable.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        char digits[24];
        int count = 0;
        do {
            // Digits come out lowest first, so -45 is stored as "54-" and copied backwards.
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            digits[count++] = '-';
        while (count > 0 && at < kLast)
            text[at++] = digits[--count];
    }
    text[at] = 0;
}

} // namespace KS
