// The editor's catalogue as agents use it, over real HTTP on 127.0.0.1
// beside the same work done in process:
// - tools/list of the 75 tools over a keep-alive connection beside the same
//   request processed and serialised in process. Goal 1.5x.
// - get_project_files on a listing of 10,000 files, its body run on the main
//   thread through the dispatch, beside the same request parsed, the same
//   body run and the reply serialised on one thread. Goals: median within
//   1.5x, 99th percentile under 16.7 ms (one 60 Hz frame).
// - The same call posted to the legacy "/message" and answered as an event
//   on its stream, beside its "/mcp" round trip. Goal 2x.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "EditorMcpBench.h"
#include "McpBenchSession.h"
#include "ToolCallTiming.h"
#include "mcp/json.h"
#include "mcp/request.h"
#include "mcp/server.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/ProjectFileTools.h"
#include "mcpserver/ToolCatalogue.h"
#include "platform/FileDescription.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr const char* kList = R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})";
constexpr const char* kFiles =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_project_files","arguments":{"glob":"*.png"}}})";

// A project listing of 10,000 files in 100 folders, as the client builds one.
void FillListing(KS::FolderDescription& project)
{
    project.fullPath = "/bench/project/";
    for (int folder = 0; folder < kFolders; ++folder) {
        auto child = std::make_unique<KS::FolderDescription>();
        child->name = "Folder " + std::to_string(folder);
        child->relativePath = child->name + "/";
        for (int file = 0; file < kFilesPerFolder; ++file) {
            auto item = std::make_unique<KS::FileDescription>();
            item->extension = file % 2 == 0 ? "png" : "wav";
            item->name = "File " + std::to_string(file) + "." + item->extension;
            item->relativePath = child->relativePath + item->name;
            item->parent = child.get();
            child->children.push_back(std::move(item));
        }
        project.children.push_back(std::move(child));
    }
}

// The editor's MCP server with the whole catalogue on that listing, and an
// agent's session over one keep-alive connection.
class CatalogueBench : public EditorMcpBench {
public:
    CatalogueBench() : EditorMcpBench(KS::ToolCatalogue::Register)
    {
        FillListing(Editor().GetProjectListing());
        Start();
    }
};

void BM_ToolsListOverHttp(benchmark::State& state)
{
    CatalogueBench bench;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = bench.Agent().Post(kList);
        if (bytes == 0) {
            state.SkipWithError("tools/list was not answered");
            break;
        }
    }
    state.counters["reply_bytes"] = double(bytes);
}
BENCHMARK(BM_ToolsListOverHttp)->Unit(benchmark::kMicrosecond);

void BM_ToolsListInProcess(benchmark::State& state)
{
    CatalogueBench bench;
    mcp::server& server = *bench.Server().GetProtocolServer();
    size_t bytes = 0;
    for (auto _ : state) {
        mcp::json parsed;
        std::string error;
        mcp::parse_json(kList, parsed, error);
        const std::string reply = mcp::dump_json(server.process_request(mcp::request::from_json(parsed), bench.Agent().Session()));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    state.counters["reply_bytes"] = double(bytes);
}
BENCHMARK(BM_ToolsListInProcess)->Unit(benchmark::kMicrosecond);

void BM_ProjectFilesThroughMainThread(benchmark::State& state)
{
    CatalogueBench bench;
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kFiles); });
}
BENCHMARK(BM_ProjectFilesThroughMainThread)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The floor: the request parsed, the body run and the reply serialised, on one thread.
void BM_ProjectFilesOnOneThread(benchmark::State& state)
{
    CatalogueBench bench;
    TimeOnOneThread(state, kFiles, [&](const mcp::request& request) {
        return KS::get_project_files_handler(request.params["arguments"], bench.Agent().Session());
    });
}
BENCHMARK(BM_ProjectFilesOnOneThread)->Unit(benchmark::kMicrosecond)->Iterations(500);

// An open legacy stream on a thread of its own, its text so far.
class LegacyStream {
public:
    explicit LegacyStream(int port) : mClient("127.0.0.1", port)
    {
        mReader = std::thread([this] {
            mClient.Get("/sse", [this](const char* data, size_t length) {
                std::lock_guard<std::mutex> lock(mMutex);
                mText.append(data, length);
                mChanged.notify_all();
                return true;
            });
        });
    }
    ~LegacyStream()
    {
        mClient.stop();
        mReader.join();
    }
    // Waits until the text holds what, then drops what came before it and it; false after 10 s.
    bool Take(const std::string& what, std::string* before = nullptr)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const bool seen = mChanged.wait_for(lock, std::chrono::seconds(10),
                                            [&] { return mText.find(what) != std::string::npos; });
        if (seen) {
            const size_t end = mText.find(what) + what.size();
            if (before != nullptr) {
                *before = mText.substr(0, end);
            }
            mText.erase(0, end);
        }
        return seen;
    }

private:
    httplib::Client mClient;
    std::thread mReader;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mText;
};

void BM_ProjectFilesThroughMessageEndpoint(benchmark::State& state)
{
    CatalogueBench bench;
    LegacyStream stream(bench.Server().GetPort());
    std::string endpoint;
    if (!stream.Take("\r\n\r\n", &endpoint)) {
        state.SkipWithError("no endpoint event");
        return;
    }
    const std::string path = endpoint.substr(endpoint.find("/message"), endpoint.find("\r\n\r\n") - endpoint.find("/message"));
    auto client = KeepAliveClient(bench.Server().GetPort());
    client->Post(path, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
                 kJsonType);
    stream.Take("\r\n\r\n");
    client->Post(path, R"({"jsonrpc":"2.0","method":"notifications/initialized"})", kJsonType);
    TimeThroughMainThread(state, bench.Server(), [&]() -> size_t {
        const auto accepted = client->Post(path, kFiles, kJsonType);
        std::string event;
        if (!accepted || accepted->status != 202 || !stream.Take("}\r\n\r\n", &event)) {
            return 0;
        }
        return event.size();
    });
}
BENCHMARK(BM_ProjectFilesThroughMessageEndpoint)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
