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

#include <memory>
#include <mutex>
#include <string>

#include "EditorMcpBench.h"
#include "McpBenchSession.h"
#include "ToolCallTiming.h"
#include "api/ObjectListCommands.h"
#include "mcp/json.h"
#include "mcp/request.h"
#include "mcp/server.h"
#include "mcp/tool_builder.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/MainThreadDispatch.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kObjects = 200;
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
class DispatchBench : public EditorMcpBench {
public:
    DispatchBench() : EditorMcpBench(RegisterReadObjects)
    {
        Root().SelectEmptyScene();
        for (int index = 0; index < kObjects; ++index) {
            Root().AddObject(("Object " + std::to_string(index)).c_str(), float(index), float(-index));
        }
        Start();
    }
};

void BM_ToolCallThroughMainThread(benchmark::State& state)
{
    DispatchBench bench;
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kCall); });
}
BENCHMARK(BM_ToolCallThroughMainThread)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The floor: the request text parsed, the body run and the reply serialised, on one thread.
void BM_ToolCallOnOneThread(benchmark::State& state)
{
    DispatchBench bench;
    TimeOnOneThread(state, kCall,
                    [&](const mcp::request& request) { return ReadObjects(request.params, bench.Agent().Session()); });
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
