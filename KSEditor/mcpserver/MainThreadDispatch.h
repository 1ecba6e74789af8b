#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "mcp/json.h"

namespace KS {

// The failure of a call the server's stop ended.
inline constexpr char kShuttingDownText[] = "Server is shutting down";

// One tool call handed to the main thread. The waiting request thread and
// the queue share it: a waiter that gives up frees nothing the pump reads.
struct MainThreadWork {
    std::function<mcp::json()> work;
    mcp::json result;       // null until the work has run
    bool taken = false;     // the pump took it out of the queue; under the queue's lock
    bool done = false;      // under the queue's lock; the fields below are written before it is set
    bool failed = false;
    std::string errorText;  // the categorised text of a failure
    int errorCode = 0;      // the JSON-RPC code of a failure
};

// Runs work on the main thread in its next dispatch phase and returns its
// result, or throws the mcp exception it failed with (text categorised).
// A call the main thread has not taken within the busy limit is withdrawn
// and answered with the busy STATE_ERROR; one it has taken is waited for to
// its end. Throws -32603 "Server is shutting down" while the server is
// stopped, and -32603 on the main thread itself, which would wait for itself.
mcp::json ExecuteOnMainThread(std::function<mcp::json()> work);

// A tool or resource handler as the catalogue writes it.
using McpHandler = mcp::json (*)(const mcp::json& arguments, const std::string& sessionId);
using McpHandlerFunction = std::function<mcp::json(const mcp::json&, const std::string&)>;
// The handler as the protocol server calls it: its body runs through ExecuteOnMainThread.
McpHandlerFunction MainThreadDispatch(McpHandler handler);

// The queue between the request threads and the main thread.
class DispatchQueue {
public:
    static constexpr std::chrono::milliseconds kDefaultBusyLimit{30000};

    // The server starts: work is accepted again.
    static void Open();
    // The server stops: every queued call fails with -32603 "Server is
    // shutting down" and no new one is accepted until Open.
    static void Close();
    // The dispatch phase: the calls queued now run in arrival order; calls
    // posted meanwhile wait for the next phase.
    static void RunQueued();
    // Until the time has passed, waits for calls and runs each dispatch
    // phase as they arrive; the loop's rest between frames.
    static void WaitAndRun(std::chrono::nanoseconds duration);
    static size_t QueuedCount();

    // How long a call may wait to be taken (tests shorten it).
    static void SetBusyLimit(std::chrono::milliseconds limit);
    // Called on the request thread after each post, outside the lock: wakes the client's loop.
    static void SetWakeUp(void (*wakeUp)());
};

} // namespace KS
