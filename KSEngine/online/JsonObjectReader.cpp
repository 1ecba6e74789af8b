/*
 * Reads reply bytes in two passes: a scan that bounds the nesting, then an iterative parse that
 * runs only when the scan has passed.
 */
#include "online/JsonObjectReader.h"

namespace KS {

bool JsonObjectReader::NestingWithinBound(const char* data, size_t size)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Both kinds of bracket share one count: 32 open at once pass, the 33rd refuses the
            // text.
            if (++depth > kMaxNesting) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            // Surplus or mismatched closing brackets are not caught here; the parse refuses them.
            --depth;
        }
    }
    return true;
}

bool JsonObjectReader::Read(const char* data, size_t size, JsonDocument& document)
{
    if (data == nullptr || size == 0 || !NestingWithinBound(data, size)) {
        return false;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(data, size);
    return !document.HasParseError() && document.IsObject();
}

} // namespace KS
