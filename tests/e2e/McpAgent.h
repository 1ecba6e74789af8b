#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "KSBuildPaths.h"
#include "NodeProcess.h"

// One agent of the pinned SDK client on one transport ("http" or "sse"), a request a line.
class McpAgent {
public:
    using Json = nlohmann::ordered_json;

    McpAgent(const std::string& url, const char* transport) : mNode({KS_MCP_NPM_DIR "/mcp_agent.mjs", url, transport})
    {
    }
    bool Connected() { return mNode.Line() == "connected"; }
    // A request whose answer is not waited for.
    void Send(const Json& request) { mNode.Say(request.dump()); }
    Json Ask(const Json& request)
    {
        mNode.Say(request.dump());
        return Reply();
    }
    // The answer to the oldest request sent and not yet read; null when none came.
    Json Reply()
    {
        const std::string line = mNode.Line();
        return line.empty() ? Json() : Json::parse(line);
    }
    Json Call(const std::string& tool, const Json& arguments = Json::object())
    {
        return Ask({{"op", "call"}, {"name", tool}, {"arguments", arguments}});
    }
    // The text of a call's one content item.
    std::string Text(const std::string& tool, const Json& arguments = Json::object())
    {
        const Json result = Call(tool, arguments);
        return result.contains("content") ? result["content"][0].value("text", "") : result.dump();
    }

private:
    NodeProcess mNode;
};
