#pragma once

#include <cstdint>
#include <string>

namespace KS {

// Finds installed font files through fontconfig, so no path is fixed in code.
class FontLocator {
public:
    // The file of the family's face in that style ("Regular", "Bold"); empty
    // when the family is not installed. Generic families ("sans-serif",
    // "monospace") answer with the face fontconfig chooses for them.
    static std::string FindFace(const char* family, const char* style);
    // The first file in fontconfig's fallback order for the family that has a
    // glyph for the code point; empty when none has.
    static std::string FindCovering(const char* family, uint32_t codepoint);
    // Lets go of fontconfig's configuration and caches, at the end of a
    // program that asked; the next question starts them again.
    static void Release();
};

} // namespace KS
