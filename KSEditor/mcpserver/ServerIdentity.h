#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// Who the editor's MCP server says it is, and what every agent reads first.
struct ServerIdentity {
    // The protocol server is made under a placeholder name; initialize answers these.
    static constexpr const char* kConstructionName = "MCP Server";
    static constexpr const char* kConstructionVersion = "0.0.1";
    static constexpr const char* kName = "Kestrine MCP Server";
    static constexpr const char* kVersion = "1.0.0";
    // Only programs on this machine can connect.
    static constexpr const char* kHost = "127.0.0.1";
    static constexpr const char* kSseEndpoint = "/sse";
    static constexpr const char* kMessageEndpoint = "/message";
    static constexpr const char* kMcpEndpoint = "/mcp";

    // Five paragraphs, one empty line between them, none at the end.
    static std::string Instructions();
    // {"tools": {}, "resources": {}}
    static mcp::json Capabilities();
};

} // namespace KS
