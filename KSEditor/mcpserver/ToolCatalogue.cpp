#include "mcpserver/ToolCatalogue.h"

#include "mcp/mcp_exception.h"
#include "mcp/server.h"
#include "mcp/tool_builder.h"
#include "mcpserver/ProjectFileTools.h"

namespace KS {

void ToolCatalogue::Register(mcp::server& server, const CatalogueDescriptions& descriptions)
{
    RegisterSceneAndProjectTools(server, descriptions);
    RegisterObjectAndActionTools(server);
    RegisterDataTools(server);
    RegisterResourceMethods(server);
}

std::string ToolCatalogue::NotBuiltText(const std::string& tool)
{
    return "UNSUPPORTED: " + tool +
           " is not built yet.\nWhy: This build of Kestrine lists the whole catalogue, but this tool's body is not "
           "part of it yet.\nFix: Use another tool, or a later build.";
}

void ToolCatalogue::RegisterResourceMethods(mcp::server& server)
{
    server.register_method("resources/list", MainThreadDispatch(resources_list_handler));
    server.register_method("resources/read", MainThreadDispatch(resources_read_handler));
    server.register_method("resources/templates/list", MainThreadDispatch(resources_templates_list_handler));
}

void ToolCatalogue::BindDispatched(mcp::server& server, const mcp::tool_builder& tool, McpHandler handler)
{
    server.register_tool(tool.build(), MainThreadDispatch(handler));
}

void ToolCatalogue::BindOnRequestThread(mcp::server& server, const mcp::tool_builder& tool, McpHandler handler)
{
    server.register_tool(tool.build(), handler);
}

void ToolCatalogue::BindStandIn(mcp::server& server, const mcp::tool_builder& tool)
{
    const mcp::tool built = tool.build();
    // A failure, never a success: an agent must not take a missing tool for a finished edit.
    const std::string text = NotBuiltText(built.name);
    server.register_tool(built, [text](const mcp::json&, const std::string&) -> mcp::json {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, text);
    });
}

mcp::json ToolCatalogue::Schema(const char* text)
{
    return mcp::json::parse(text);
}

} // namespace KS
