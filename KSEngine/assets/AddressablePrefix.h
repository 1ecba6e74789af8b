#pragma once

#include <cstddef>

namespace KS {

// A text a designer types starts with one of these when it addresses game
// data (a list cell, a text-database entry) instead of naming a file.
inline constexpr const char* kAddressableListPrefix = "list:";
inline constexpr const char* kAddressableTextPrefix = "text:";
inline constexpr size_t kAddressablePrefixLength = 5;

// True for a text that starts with "list:" or "text:" (exact bytes): such a
// text names a list cell or a text-database entry and is never a file path.
bool IsAddressableString(const char* text);

} // namespace KS
