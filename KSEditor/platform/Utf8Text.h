#pragma once

#include <cstddef>

namespace KS {

// Strict UTF-8 checks for text that leaves the program (log lines, web
// addresses): no overlong forms, surrogates or code points past U+10FFFF.
class Utf8Text {
public:
    static bool IsValid(const char* text, size_t length);
    // The longest prefix of at most limit bytes that does not end inside a
    // multi-byte sequence.
    static size_t CutLength(const char* text, size_t length, size_t limit);
};

} // namespace KS
