/*
 * Parses with strtof and writes the result only after the checks have passed.
 */
#include "panes/FiniteNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace KS {

bool ParseFiniteFloat(const std::string& text, float& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but never clears it, so an old ERANGE would refuse good
    // text.
    errno = 0;
    const float parsed = std::strtof(start, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    if (end == start || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace KS
