#pragma once

namespace KS {

// The C library's decimal conversions in the "C" locale, whatever locale the
// host has set: a saved "1.5" must not read as 1 under a decimal comma.
// Thread-safe; the locale is made once, on first use.
class CLocaleNumber {
public:
    // strtod and strtof: leading white space skipped, the longest number
    // prefix read (hexadecimal forms and infinities included), *end set past
    // it, or to text when there is none. Without a "C" locale (only when
    // memory runs out) nothing is read and 0 is returned.
    static double ParseDouble(const char* text, char** end);
    static float ParseFloat(const char* text, char** end);
};

} // namespace KS
