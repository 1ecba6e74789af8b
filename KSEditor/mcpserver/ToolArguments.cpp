#include "mcpserver/ToolArguments.h"

namespace KS {

const mcp::json& MemberOrNull(const mcp::json& object, const char* key)
{
    static const mcp::json kAbsent;
    if (!object.is_object()) {
        return kAbsent;
    }
    const auto found = object.find(key);
    return found == object.end() ? kAbsent : *found;
}

} // namespace KS
