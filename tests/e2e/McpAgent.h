#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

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
        const auto asked = std::chrono::steady_clock::now();
        Json result = Ask({{"op", "call"}, {"name", tool}, {"arguments", arguments}});
        mRoundTrips.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
        return result;
    }
    // The text of a call's one content item.
    std::string Text(const std::string& tool, const Json& arguments = Json::object())
    {
        const Json result = Call(tool, arguments);
        return result.contains("content") ? result["content"][0].value("text", "") : result.dump();
    }

    // Seconds from each tools/call to its answer, in order.
    const std::vector<double>& RoundTrips() const { return mRoundTrips; }

private:
    NodeProcess mNode;
    std::vector<double> mRoundTrips;
};
