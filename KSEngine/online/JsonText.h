#pragma once

#include <string>

namespace KS {

// A text as a JSON string literal, quotes included. Request bodies are built
// from formats, and a quote, backslash or control byte in an inserted text
// must not end the string early and change the document.
class JsonText {
public:
    // Null gives "".
    static std::string Quoted(const char* text);
};

} // namespace KS
