#include "online/JsonText.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

namespace KS {

std::string JsonText::Quoted(const char* text)
{
    const char* source = text != nullptr ? text : "";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!writer.String(source, rapidjson::SizeType(std::strlen(source)))) {
        return "\"\"";
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace KS
