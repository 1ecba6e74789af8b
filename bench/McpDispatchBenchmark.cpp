// One tool call as an agent makes it to the editor: a POST over a keep-alive
// connection to the editor's MCP server on 127.0.0.1, its body run on the
// main thread through the dispatch while that thread waits on the dispatch
// queue as the client's loop does between frames. The body reads the 200
// objects of a scene through the command interface into its reply. Beside it
// the floor: the same request text parsed, the same body run and the reply
// serialised on one thread. Goals: 99th percentile under 16.7 ms (one 60 Hz
// frame), median within 2x of the floor. Also the loop's update with nothing
// queued beside locking and unlocking an uncontended mutex: goal 3x.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/ObjectListCommands.h"
#include "mcp/json.h"
#include "mcp/logger.h"
#include "mcp/request.h"
#include "mcp/response.h"
#include "mcp/server.h"
#include "mcp/tool_builder.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/MainThreadDispatch.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kObjects = 200;
constexpr const char* kJsonType = "application/json";
constexpr const char* kCall = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"read_objects"}})";

// The scene's objects as a listing tool answers them.
mcp::json ReadObjects(const mcp::json&, const std::string&)
{
    const ::GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    mcp::json items = mcp::json::array();
    for (int index = 0; index < count; ++index) {
        items.push_back({{"name", records[index].name != nullptr ? records[index].name : ""},
                         {"persistentIdentifier", std::to_string(records[index].persistentId)},
                         {"layer", records[index].layer},
                         {"enabled", records[index].enabled != 0}});
    }
    return mcp::json::array({{{"type", "text"}, {"text", mcp::dump_json(items)}}});
}

void RegisterReadObjects(mcp::server& server, const KS::CatalogueDescriptions&)
{
    server.register_tool(mcp::tool_builder("read_objects").build(), KS::MainThreadDispatch(ReadObjects));
}

// An editor root holding a scene of 200 objects, the editor's MCP server on it
// and an agent's session over one keep-alive connection.
class DispatchBench {
public:
    DispatchBench()
    {
        mcp::logger::instance().set_sink([](const std::string&) {});
        mRoot.SelectEmptyScene();
        for (int index = 0; index < kObjects; ++index) {
            mRoot.AddObject(("Object " + std::to_string(index)).c_str(), float(index), float(-index));
        }
        mServer.Start(0);
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mServer.GetPort());
        mClient->set_keep_alive(true);
        mClient->set_tcp_nodelay(true);
        const auto opened = mClient->Post(
            "/mcp", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
            kJsonType);
        mSession = opened ? opened->get_header_value("Mcp-Session-Id") : "";
        mClient->Post("/mcp", {{"Mcp-Session-Id", mSession}}, R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                      kJsonType);
    }
    ~DispatchBench()
    {
        mClient.reset();
        mServer.Stop();
        mcp::logger::instance().set_sink(nullptr);
    }

    KS::MCPServer& Server() { return mServer; }
    httplib::Client& Client() { return *mClient; }
    const std::string& Session() const { return mSession; }

private:
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    KS::MCPServer mServer{mEditor, RegisterReadObjects};
    std::unique_ptr<httplib::Client> mClient;
    std::string mSession;
};

// Median and 99th percentile of the iterations' own times, in microseconds.
void Report(benchmark::State& state, std::vector<double>& times, size_t bytes)
{
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["reply_bytes"] = double(bytes);
}

// The agent's thread posts when told; the benchmark's thread is the editor's
// loop, resting on the dispatch queue until the reply is in.
void BM_ToolCallThroughMainThread(benchmark::State& state)
{
    DispatchBench bench;
    std::mutex mutex;
    std::condition_variable turn;
    bool asked = false, quit = false;
    std::atomic<bool> answered{false};
    std::atomic<size_t> bytes{0};
    std::thread agent([&] {
        const httplib::Headers headers = {{"Mcp-Session-Id", bench.Session()}};
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                turn.wait(lock, [&] { return asked || quit; });
                if (quit) {
                    return;
                }
                asked = false;
            }
            const auto answer = bench.Client().Post("/mcp", headers, kCall, kJsonType);
            bytes = answer && answer->status == 200 ? answer->body.size() : 0;
            answered = true;
        }
    });
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        answered = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            asked = true;
        }
        turn.notify_one();
        while (!answered) {
            bench.Server().WaitForCalls(20000);
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (bytes == 0) {
            state.SkipWithError("the call was not answered");
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    turn.notify_one();
    agent.join();
    Report(state, times, bytes);
}
BENCHMARK(BM_ToolCallThroughMainThread)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The floor: the request text parsed, the body run and the reply serialised, on one thread.
void BM_ToolCallOnOneThread(benchmark::State& state)
{
    DispatchBench bench;
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mcp::json parsed;
        std::string error;
        mcp::parse_json(kCall, parsed, error);
        const mcp::request request = mcp::request::from_json(parsed);
        mcp::json result = {{"isError", false}, {"content", ReadObjects(request.params, bench.Session())}};
        const std::string reply = mcp::dump_json(mcp::response::create_success(request.id, result).to_json());
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    Report(state, times, bytes);
}
BENCHMARK(BM_ToolCallOnOneThread)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Every pass of the loop updates the server, most of them with nothing to run.
void BM_UpdateWithNothingQueued(benchmark::State& state)
{
    DispatchBench bench;
    for (auto _ : state) {
        bench.Server().Update();
    }
}
BENCHMARK(BM_UpdateWithNothingQueued);

void BM_UncontendedMutex(benchmark::State& state)
{
    std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}
BENCHMARK(BM_UncontendedMutex);

} // namespace
