#include "core/FieldInfo.h"

namespace KS {

void FieldIDToString(uint32_t id, char (&text)[5])
{
    for (int i = 0; i < 4; ++i) {
        text[i] = char((id >> (24 - 8 * i)) & 0xFFu);
    }
    text[4] = '\0';
}

uint32_t StringToFieldID(const char* text)
{
    uint32_t id = 0;
    bool ended = text == nullptr;
    for (int i = 0; i < 4; ++i) {
        // Stop at the terminator so a short text is never read past its end.
        uint32_t byte = ended ? 0u : uint32_t(static_cast<unsigned char>(text[i]));
        ended = ended || byte == 0;
        id = (id << 8) | byte;
    }
    return id;
}

} // namespace KS
