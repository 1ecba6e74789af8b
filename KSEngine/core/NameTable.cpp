/*
 * Looks a name up in a table by linear search, so the first of several equal entries gives the
 * index.
 */
#include "core/NameTable.h"

#include <cstring>

namespace KS {

int32_t FindName(const char* const* names, int32_t count, const char* name)
{
    if (names == nullptr || name == nullptr) {
        return -1;
    }
    for (int32_t index = 0; index < count; ++index) {
        if (names[index] != nullptr && std::strcmp(names[index], name) == 0) {
            return index;
        }
    }
    return -1;
}

} // namespace KS
