#include "data/AddressableString.h"

#include <cstring>

namespace KS {

bool IsAddressableString(const char* text)
{
    return text != nullptr && (std::strncmp(text, "list:", 5) == 0 || std::strncmp(text, "text:", 5) == 0);
}

} // namespace KS
