#include "core/CLocaleNumber.h"

#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

#include "core/Log.h"

namespace KS {

namespace {

locale_t NumericCLocale()
{
    static const locale_t sLocale = [] {
        locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
        if (locale == locale_t(0)) {
            KS_ERROR("No C locale for reading numbers; numbers read as 0");
        }
        return locale;
    }();
    return sLocale;
}

// Falling back to the process locale would make a file's numbers depend on
// the host's settings, so no locale reads nothing.
template <typename T, typename Convert>
T Parse(const char* text, char** end, Convert convert)
{
    const locale_t locale = NumericCLocale();
    if (locale == locale_t(0)) {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        return T(0);
    }
    return convert(text, end, locale);
}

} // namespace

double CLocaleNumber::ParseDouble(const char* text, char** end)
{
    return Parse<double>(text, end, strtod_l);
}

float CLocaleNumber::ParseFloat(const char* text, char** end)
{
    return Parse<float>(text, end, strtof_l);
}

} // namespace KS
