#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "mcp/json.h"

// An agent's side of the streamable HTTP endpoint, over real HTTP on
// 127.0.0.1: a session opened as clients open one, then requests on it. One
// client per thread.
class McpTestClient {
public:
    explicit McpTestClient(int port);

    // "initialize" then "notifications/initialized"; the initialize reply, null when refused.
    mcp::json Connect();
    // A tools/call on the session: the JSON-RPC reply; null when no answer came.
    mcp::json Call(const std::string& tool, const mcp::json& arguments = mcp::json::object());
    // Any request on the session; null when no answer came.
    mcp::json Request(const std::string& method, const mcp::json& params = mcp::json::object());
    // DELETE of the session; true when the server ended it.
    bool EndSession();
    const std::string& Session() const { return mSession; }

    // A request on a session of its own from another thread, left to be answered.
    static std::future<mcp::json> RequestLater(int port, const std::string& method, const mcp::json& params);
    // A request on a session of its own from another thread, while pump
    // runs the editor's loop on this one: the reply, null after bound.
    static mcp::json RequestWhilePumping(int port, const std::string& method, const mcp::json& params,
                                         const std::function<void()>& pump, std::chrono::seconds bound);

    // The text of a tools/call reply's first content item; "" for none.
    static std::string ResultText(const mcp::json& reply);
    static bool IsError(const mcp::json& reply);

private:
    httplib::Result Post(const mcp::json& message);

    httplib::Client mClient;
    std::string mSession;
    int mNextId = 1;
};
