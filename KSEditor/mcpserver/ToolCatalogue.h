#pragma once

#include <string>

#include "mcp/json.h"
#include "mcpserver/MainThreadDispatch.h"

namespace mcp {
class server;
class tool_builder;
} // namespace mcp

namespace KS {

struct CatalogueDescriptions;

// Every tool an agent sees, in registration order, then the resource
// methods. A tool whose body is not built yet keeps its final schema and
// binds the stand-in; the comment on its row names the handler it will bind.
class ToolCatalogue {
public:
    // The holder's catalogue (MCPServer::Catalogue).
    static void Register(mcp::server& server, const CatalogueDescriptions& descriptions);

    // The stand-in's answer for tool: "UNSUPPORTED: <tool> is not built yet." with its Why and Fix.
    static std::string NotBuiltText(const std::string& tool);

private:
    static void RegisterSceneAndProjectTools(mcp::server& server, const CatalogueDescriptions& descriptions);
    static void RegisterObjectAndActionTools(mcp::server& server);
    static void RegisterDataTools(mcp::server& server);
    static void RegisterResourceMethods(mcp::server& server);

    // The body runs on the main thread through the dispatch.
    static void BindDispatched(mcp::server& server, const mcp::tool_builder& tool, McpHandler handler);
    // The body runs on the request thread and hands its steps to the main thread itself.
    static void BindOnRequestThread(mcp::server& server, const mcp::tool_builder& tool, McpHandler handler);
    // Answers at once, on the request thread, touching no editor state.
    static void BindStandIn(mcp::server& server, const mcp::tool_builder& tool);
    // A "schema" row's JSON Schema, written as the catalogue gives it.
    static mcp::json Schema(const char* text);
};

} // namespace KS
