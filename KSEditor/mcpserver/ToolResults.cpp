#include "mcpserver/ToolResults.h"

namespace KS {

mcp::json TextResult(const std::string& text)
{
    mcp::json item = mcp::json::object();
    item["type"] = "text";
    item["text"] = text;
    return mcp::json::array({std::move(item)});
}

mcp::json JsonTextResult(const mcp::json& value)
{
    // Names come from scene files: a byte that is not UTF-8 becomes U+FFFD rather than failing the reply.
    return TextResult(value.dump(-1, ' ', false, mcp::json::error_handler_t::replace));
}

} // namespace KS
