#pragma once

#include <string>
#include <string_view>

namespace KS {

// A text from a scene or component (a name, a label, a choice) made fit for
// a reply or an error: each byte that does not start a well-formed UTF-8
// sequence becomes U+FFFD, the rest is kept as it is. Null reads as empty.
std::string Utf8Text(std::string_view text);
inline std::string Utf8Text(const char* text)
{
    return text != nullptr ? Utf8Text(std::string_view(text)) : std::string();
}

} // namespace KS
