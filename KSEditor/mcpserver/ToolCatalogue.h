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
// methods.
class ToolCatalogue {
public:
    // The holder's catalogue (MCPServer::Catalogue).
    static void Register(mcp::server& server, const CatalogueDescriptions& descriptions);

private:
    static void RegisterSceneAndProjectTools(mcp::server& server, const CatalogueDescriptions& descriptions);
    static void RegisterObjectAndActionTools(mcp::server& server);
    static void RegisterDataTools(mcp::server& server);
    static void RegisterResourceMethods(mcp::server& server);

    // The body runs on the main thread through the dispatch.
    static void BindDispatched(mcp::server& server, const mcp::tool_builder& tool, McpHandler handler);
    // The body runs on the request thread and hands its steps to the main thread itself.
    static void BindOnRequestThread(mcp::server& server, const mcp::tool_builder& tool, McpHandler handler);
    // A "schema" row's JSON Schema, written as the catalogue gives it.
    static mcp::json Schema(const char* text);
};

} // namespace KS
