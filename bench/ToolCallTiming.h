// Times an agent's tool calls to the editor's MCP server as the editor's loop
// answers them, and the floor beside them: the same call done on one thread.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "McpBenchSession.h"
#include "mcp/json.h"
#include "mcp/request.h"
#include "mcp/response.h"
#include "mcpserver/MCPServer.h"

// The agent's thread makes the call when told, giving the reply's size or 0;
// the benchmark's thread is the editor's loop, resting on the dispatch queue
// until the reply is in. With done, each call is timed until done holds
// instead (told whether the reply is in), which also runs in every pass of
// the loop; the reply is still waited for before the next call.
inline void TimeThroughMainThread(benchmark::State& state, KS::MCPServer& server, const std::function<size_t()>& call,
                                  const std::function<bool(bool answered)>& done = nullptr)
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
        while (done != nullptr ? !done(answered) : !answered) {
            server.WaitForCalls(20000);
        }
        times.push_back(MicrosecondsSince(start));
        while (!answered) {
            server.WaitForCalls(20000);
        }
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
    ReportTimes(state, times, bytes);
}

// The floor: the request text parsed, the tool's body run on it and the reply serialised, on one thread.
inline void TimeOnOneThread(benchmark::State& state, const char* call,
                            const std::function<mcp::json(const mcp::request&)>& body)
{
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mcp::json parsed;
        std::string error;
        mcp::parse_json(call, parsed, error);
        const mcp::request request = mcp::request::from_json(parsed);
        mcp::json result = {{"isError", false}, {"content", body(request)}};
        const std::string reply = mcp::dump_json(mcp::response::create_success(request.id, result).to_json());
        times.push_back(MicrosecondsSince(start));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    ReportTimes(state, times, bytes);
}
