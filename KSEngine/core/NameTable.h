#pragma once

#include <cstdint>

namespace KS {

// The index of name among the first count entries of a table of display
// names, compared byte for byte ("Dpad Right" is not "DPad Right"); -1 when
// none matches, name is null or count is not positive. Null entries match nothing.
int32_t FindName(const char* const* names, int32_t count, const char* name);

} // namespace KS
