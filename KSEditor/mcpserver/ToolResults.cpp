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
    return TextResult(mcp::dump_json(value));
}

} // namespace KS
