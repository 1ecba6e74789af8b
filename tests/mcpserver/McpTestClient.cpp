/*
 * Speaks JSON-RPC over HTTP to the server as one client with one session. Connect has to succeed
 * first, because it stores the session id that Post then adds to later messages. Transport
 * failures and unexpected statuses come back as null, whereas a tool's own failure is a normal
 * reply that IsError recognises.
 */
#include "mcpserver/McpTestClient.h"

#include <future>

McpTestClient::McpTestClient(int port) : mClient("127.0.0.1", port)
{
    // Longer than the fixture's 10 s answer bound, so a stuck call runs into that bound first.
    mClient.set_read_timeout(60, 0);
}

httplib::Result McpTestClient::Post(const mcp::json& message)
{
    httplib::Headers headers;
    // The initialize message goes out without the header, as no session exists yet.
    if (!mSession.empty()) {
        headers.emplace("Mcp-Session-Id", mSession);
    }
    return mClient.Post("/mcp", headers, message.dump(), "application/json");
}

mcp::json McpTestClient::Connect()
{
    mcp::json params = {{"protocolVersion", "2025-06-18"},
                        {"capabilities", mcp::json::object()},
                        {"clientInfo", {{"name", "kestrine-tests"}, {"version", "1"}}}};
    const httplib::Result answer =
        Post({{"jsonrpc", "2.0"}, {"id", mNextId++}, {"method", "initialize"}, {"params", params}});
    if (!answer || answer->status != 200) {
        return nullptr;
    }
    // Stored before the notification is sent, since that message must already carry the session
    // id.
    mSession = answer->get_header_value("Mcp-Session-Id");
    const httplib::Result initialized = Post({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
    // A notification has no id and gets no reply body, hence 202; the JSON returned below is from
    // the initialize answer.
    if (!initialized || initialized->status != 202) {
        return nullptr;
    }
    return mcp::json::parse(answer->body);
}

mcp::json McpTestClient::Request(const std::string& method, const mcp::json& params)
{
    const httplib::Result answer =
        Post({{"jsonrpc", "2.0"}, {"id", mNextId++}, {"method", method}, {"params", params}});
    if (!answer || answer->status != 200) {
        return nullptr;
    }
    return mcp::json::parse(answer->body);
}

mcp::json McpTestClient::Call(const std::string& tool, const mcp::json& arguments)
{
    return Request("tools/call", {{"name", tool}, {"arguments", arguments}});
}

bool McpTestClient::EndSession()
{
    // The stored id is kept, so later requests still name the ended session.
    const httplib::Result answer = mClient.Delete("/mcp", {{"Mcp-Session-Id", mSession}});
    return answer && answer->status == 200;
}

std::string McpTestClient::ResultText(const mcp::json& reply)
{
    if (!reply.is_object() || !reply.contains("result")) {
        return "";
    }
    const mcp::json& content = reply["result"]["content"];
    if (content.is_array() && !content.empty() && content[0].contains("text")) {
        return content[0]["text"].get<std::string>();
    }
    return "";
}

bool McpTestClient::IsError(const mcp::json& reply)
{
    // A JSON-RPC error has no "result" and gives false here, as does null.
    return reply.is_object() && reply.contains("result") && reply["result"].value("isError", false);
}

std::future<mcp::json> McpTestClient::RequestLater(int port, const std::string& method, const mcp::json& params)
{
    // The arguments are captured by copy because the thread can outlive the caller's references.
    return std::async(std::launch::async, [port, method, params] {
        McpTestClient client(port);
        if (client.Connect().is_null()) {
            return mcp::json();
        }
        return client.Request(method, params);
    });
}

mcp::json McpTestClient::RequestWhilePumping(int port, const std::string& method, const mcp::json& params,
                                             const std::function<void()>& pump, std::chrono::seconds bound)
{
    std::future<mcp::json> answer = RequestLater(port, method, params);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        pump();
    }
    // Readiness is checked again because the loop ends for either reason; an answer that arrived
    // during the last pump is still returned.
    return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready ? answer.get() : mcp::json();
}
