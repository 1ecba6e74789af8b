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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mcp/json.h"
#include "mcp/logger.h"
#include "mcp/request.h"
#include "mcp/response.h"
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
constexpr const char* kJsonType = "application/json";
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
class CatalogueBench {
public:
    CatalogueBench()
    {
        mcp::logger::instance().set_sink([](const std::string&) {});
        FillListing(mEditor.GetProjectListing());
        mServer.Start(0);
        mClient = NewClient();
        const auto opened = mClient->Post(
            "/mcp", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
            kJsonType);
        mSession = opened ? opened->get_header_value("Mcp-Session-Id") : "";
        mClient->Post("/mcp", {{"Mcp-Session-Id", mSession}}, R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                      kJsonType);
    }
    ~CatalogueBench()
    {
        mClient.reset();
        mServer.Stop();
        mcp::logger::instance().set_sink(nullptr);
    }

    std::unique_ptr<httplib::Client> NewClient() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", mServer.GetPort());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        return client;
    }
    KS::MCPServer& Server() { return mServer; }
    httplib::Client& Client() { return *mClient; }
    const std::string& Session() const { return mSession; }

private:
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    KS::MCPServer mServer{mEditor, KS::ToolCatalogue::Register};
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

double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_ToolsListOverHttp(benchmark::State& state)
{
    CatalogueBench bench;
    const httplib::Headers headers = {{"Mcp-Session-Id", bench.Session()}};
    size_t bytes = 0;
    for (auto _ : state) {
        const auto answer = bench.Client().Post("/mcp", headers, kList, kJsonType);
        bytes = answer && answer->status == 200 ? answer->body.size() : 0;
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
        const std::string reply = mcp::dump_json(server.process_request(mcp::request::from_json(parsed), bench.Session()));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    state.counters["reply_bytes"] = double(bytes);
}
BENCHMARK(BM_ToolsListInProcess)->Unit(benchmark::kMicrosecond);

// The agent's thread makes the call when told; the benchmark's thread is the
// editor's loop, resting on the dispatch queue until the reply is in.
void TimeThroughMainThread(benchmark::State& state, CatalogueBench& bench, const std::function<size_t()>& call)
{
    std::mutex mutex;
    std::condition_variable turn;
    bool asked = false, quit = false;
    std::atomic<bool> answered{false};
    std::atomic<size_t> bytes{0};
    std::thread agent([&] {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                turn.wait(lock, [&] { return asked || quit; });
                if (quit) {
                    return;
                }
                asked = false;
            }
            bytes = call();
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
        times.push_back(MicrosecondsSince(start));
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

void BM_ProjectFilesThroughMainThread(benchmark::State& state)
{
    CatalogueBench bench;
    const httplib::Headers headers = {{"Mcp-Session-Id", bench.Session()}};
    TimeThroughMainThread(state, bench, [&]() -> size_t {
        const auto answer = bench.Client().Post("/mcp", headers, kFiles, kJsonType);
        return answer && answer->status == 200 ? answer->body.size() : 0;
    });
}
BENCHMARK(BM_ProjectFilesThroughMainThread)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The floor: the request parsed, the body run and the reply serialised, on one thread.
void BM_ProjectFilesOnOneThread(benchmark::State& state)
{
    CatalogueBench bench;
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mcp::json parsed;
        std::string error;
        mcp::parse_json(kFiles, parsed, error);
        const mcp::request request = mcp::request::from_json(parsed);
        mcp::json result = {{"isError", false},
                            {"content", KS::get_project_files_handler(request.params["arguments"], bench.Session())}};
        const std::string reply = mcp::dump_json(mcp::response::create_success(request.id, result).to_json());
        times.push_back(MicrosecondsSince(start));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    Report(state, times, bytes);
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
    auto client = bench.NewClient();
    client->Post(path, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
                 kJsonType);
    stream.Take("\r\n\r\n");
    client->Post(path, R"({"jsonrpc":"2.0","method":"notifications/initialized"})", kJsonType);
    TimeThroughMainThread(state, bench, [&]() -> size_t {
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
