// One MCP tool call as an agent makes it: a POST over a keep-alive connection
// to the protocol server on 127.0.0.1, beside a floor that runs the same
// request text through parsing, process_request and serialising on one thread.
// Goal: median within 2x of the floor, 99th percentile under 16.7 ms.
#include <benchmark/benchmark.h>

#include "McpBenchSession.h"
#include "mcp/json.h"
#include "mcp/request.h"
#include "mcp/server.h"
#include "mcp/tool_builder.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

mcp::json entry(int index) {
    return {{"id", std::to_string(100000 + index)}, {"name", "Entry number " + std::to_string(index) + " of the benchmark's table"},
            {"value", index * 1.5}, {"tags", {"scene", "object", "variable"}}};
}

// The server with two tools: "rows" answers one text item per entry it is
// given (200 entries are about 20 KB each way), "empty" answers nothing.
class bench_server {
public:
    bench_server() {
        server_ = std::make_unique<mcp::server>("127.0.0.1", 0, "Bench", "1", "/sse", "/message", "/mcp");
        server_->register_tool(
            mcp::tool_builder("rows").with_array_param("entries", "Rows.", "object", true).build(),
            [](const mcp::json& arguments, const std::string&) {
                mcp::json content = mcp::json::array();
                for (const mcp::json& row : arguments.at("entries")) {
                    content.push_back({{"type", "text"},
                                       {"text", row.at("name").get<std::string>() + " = " + row.at("value").dump() +
                                                    " (" + row.at("id").get<std::string>() + ", " +
                                                    row.at("tags").dump() + ")"}});
                }
                return content;
            });
        server_->register_tool(mcp::tool_builder("empty").build(),
                               [](const mcp::json&, const std::string&) { return mcp::json::array(); });
        server_->start(false);
        agent_ = std::make_unique<McpAgentSession>(server_->get_port());
    }
    ~bench_server() {
        agent_.reset();
        server_.reset();
    }

    mcp::server& server() { return *server_; }
    McpAgentSession& agent() { return *agent_; }

private:
    QuietMcpLog quiet_;
    std::unique_ptr<mcp::server> server_;
    std::unique_ptr<McpAgentSession> agent_;
};

std::string call_text(bool with_rows) {
    mcp::json params = {{"name", with_rows ? "rows" : "empty"}};
    if (with_rows) {
        mcp::json entries = mcp::json::array();
        for (int index = 0; index < 200; ++index) {
            entries.push_back(entry(index));
        }
        params["arguments"] = {{"entries", entries}};
    }
    return mcp::json({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/call"}, {"params", params}}).dump();
}

// The shared times and sizes, with the request's size beside the reply's.
void report(benchmark::State& state, std::vector<double>& times, std::size_t request_bytes, std::size_t bytes) {
    if (ReportTimes(state, times, bytes)) {
        state.counters["request_bytes"] = static_cast<double>(request_bytes);
    }
}

void BM_ToolCallOverHttp(benchmark::State& state) {
    bench_server bench;
    const std::string body = call_text(state.range(0) != 0);
    std::vector<double> times;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = bench.agent().Post(body);
        times.push_back(MicrosecondsSince(start));
        if (bytes == 0) {
            state.SkipWithError("the call was not answered");
            break;
        }
    }
    report(state, times, body.size(), bytes);
}
BENCHMARK(BM_ToolCallOverHttp)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The floor: the same text parsed, processed and serialised, with no HTTP between.
void BM_ToolCallInProcess(benchmark::State& state) {
    bench_server bench;
    const std::string body = call_text(state.range(0) != 0);
    std::vector<double> times;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mcp::json parsed;
        std::string error;
        mcp::parse_json(body, parsed, error);
        const std::string reply =
            mcp::dump_json(bench.server().process_request(mcp::request::from_json(parsed), bench.agent().Session()));
        times.push_back(MicrosecondsSince(start));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    report(state, times, body.size(), bytes);
}
BENCHMARK(BM_ToolCallInProcess)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
