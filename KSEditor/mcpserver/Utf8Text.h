#pragma once

#include <string>
#include <string_view>

namespace KS {

// The length of the well-formed UTF-8 sequence starting at text[at] (RFC
// 3629: no overlong forms, surrogates or code points past U+10FFFF); 0 when
// none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t at);

// A text from a scene or component (a name, a label, a choice) made fit for
// a reply or an error: each byte that does not start a well-formed UTF-8
// sequence becomes U+FFFD, the rest is kept as it is. Null reads as empty.
std::string Utf8Text(std::string_view text);
inline std::string Utf8Text(const char* text)
{
    return text != nullptr ? Utf8Text(std::string_view(text)) : std::string();
}

} // namespace KS
