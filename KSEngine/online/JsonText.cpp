/*
 * Leaves quoting and escaping to RapidJSON's writer and returns what it wrote.
 */
#include "online/JsonText.h"

#include <cstring>

#include "online/JsonStackAllocator.h"

namespace KS {

std::string JsonText::Quoted(const char* text)
{
    const char* source = text != nullptr ? text : "";
    JsonStringBuffer buffer;
    JsonWriter writer(buffer);
    // Should the writer fail, an empty literal keeps the surrounding request valid JSON.
    if (!writer.String(source, rapidjson::SizeType(std::strlen(source)))) {
        return "\"\"";
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace KS
