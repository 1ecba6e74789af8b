/*
 * Registers the tools group by group and then the resource methods, choosing for each handler the
 * thread its body runs on. The order of the calls in Register is the order of registration.
 */
#include "mcpserver/ToolCatalogue.h"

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
    // Passed on unwrapped: a body that waits for later main-thread work would block that very
    // thread if it were dispatched.
    server.register_tool(tool.build(), handler);
}

mcp::json ToolCatalogue::Schema(const char* text)
{
    // parse throws on malformed text, so a broken schema stops here.
    return mcp::json::parse(text);
}

} // namespace KS
