/*
 * Compares a text's first five bytes with the two prefixes; null gives false, and a shorter text
 * such as "list" fails at its terminator.
 */
#include "assets/AddressablePrefix.h"

#include <cstring>

namespace KS {

bool IsAddressableString(const char* text)
{
    return text != nullptr && (std::strncmp(text, kAddressableListPrefix, kAddressablePrefixLength) == 0 ||
                               std::strncmp(text, kAddressableTextPrefix, kAddressablePrefixLength) == 0);
}

} // namespace KS
