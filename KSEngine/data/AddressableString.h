#pragma once

namespace KS {

// True for a text that starts with "list:" or "text:" (exact bytes): such a
// text names a list cell or a text-database entry and is never a file path.
bool IsAddressableString(const char* text);

} // namespace KS
