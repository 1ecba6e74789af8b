// What the MCP benchmarks share: the protocol's log kept off the terminal, an
// agent's session over one keep-alive connection to a server on 127.0.0.1,
// and the iterations' own times.
#pragma once

#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "mcp/logger.h"

constexpr const char* kJsonType = "application/json";

// Lines are formatted as ever but not written while it stands: the terminal is not what is measured.
class QuietMcpLog {
public:
    QuietMcpLog() { mcp::logger::instance().set_sink([](const std::string&) {}); }
    ~QuietMcpLog() { mcp::logger::instance().set_sink(nullptr); }
    QuietMcpLog(const QuietMcpLog&) = delete;
    QuietMcpLog& operator=(const QuietMcpLog&) = delete;
};

// A keep-alive connection to the port on 127.0.0.1, each request sent at once.
inline std::unique_ptr<httplib::Client> KeepAliveClient(int port)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    return client;
}

// An agent's initialized session on the streamable endpoint over one keep-alive connection.
class McpAgentSession {
public:
    explicit McpAgentSession(int port) : mClient(KeepAliveClient(port))
    {
        const auto opened = mClient->Post(
            "/mcp", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
            kJsonType);
        mSession = opened ? opened->get_header_value("Mcp-Session-Id") : "";
        mHeaders = {{"Mcp-Session-Id", mSession}};
        mClient->Post("/mcp", mHeaders, R"({"jsonrpc":"2.0","method":"notifications/initialized"})", kJsonType);
    }

    const std::string& Session() const { return mSession; }
    // The request posted in the session: the reply's size, 0 when none came back.
    size_t Post(const std::string& request)
    {
        const auto answer = mClient->Post("/mcp", mHeaders, request, kJsonType);
        return answer && answer->status == 200 ? answer->body.size() : 0;
    }

private:
    std::unique_ptr<httplib::Client> mClient;
    std::string mSession;
    httplib::Headers mHeaders;
};

inline double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Median and 99th percentile of the iterations' own times, in microseconds; false when there were none.
inline bool ReportTimes(benchmark::State& state, std::vector<double>& times, size_t bytes)
{
    if (times.empty()) {
        return false;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["reply_bytes"] = double(bytes);
    return true;
}
