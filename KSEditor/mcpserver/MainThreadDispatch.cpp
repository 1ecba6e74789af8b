/*
 * Hands calls from request threads to the main thread and carries the result or failure back.
 * ExecuteOnMainThread queues a shared item and sleeps; RunQueued takes the whole queue, runs each
 * item outside the lock and marks it done, which wakes its waiter. The busy limit covers the time
 * in the queue: a queued item can be withdrawn, a taken one is waited for. Close fails the queued
 * items and refuses new ones until Open.
 */
#include "mcpserver/MainThreadDispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "mcp/mcp_exception.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolErrors.h"

namespace KS {

namespace {

// Guards the queue, sShuttingDown and every item's taken and done flags.
std::mutex sDispatchMutex;
// Notified (all) whenever an item becomes done.
std::condition_variable sDispatchCV;
// Notified when work is posted: the main thread's rest between frames.
std::condition_variable sArrivalCV;
std::vector<std::shared_ptr<MainThreadWork>> sDispatchQueue;
bool sShuttingDown = false;
std::atomic<int64_t> sBusyLimitMilliseconds{DispatchQueue::kDefaultBusyLimit.count()};
std::atomic<void (*)()> sWakeUp{nullptr};

// %g drops trailing zeros: 30000 ms reads as 30 s and 1500 ms as 1.5 s.
mcp::mcp_exception BusyError(int64_t milliseconds)
{
    char text[192];
    std::snprintf(text, sizeof(text),
                  "STATE_ERROR: The editor was busy and did not run the call within %g s; nothing changed.\n"
                  "Fix: Retry the call.",
                  double(milliseconds) / 1000.0);
    return mcp::mcp_exception(mcp::error_code::invalid_params, text);
}

// Turns an exception from the work into the item's failure fields, so it does not unwind the pump
// and the calls after it still run. An mcp_exception keeps its own code; the others get
// internal_error.
void Run(MainThreadWork& item)
{
    try {
        item.result = item.work();
    } catch (const mcp::mcp_exception& error) {
        item.failed = true;
        item.errorCode = error.code();
        item.errorText = CategorizeErrorMessage(item.errorCode, error.what());
    } catch (const std::exception& error) {
        item.failed = true;
        item.errorCode = int(mcp::error_code::internal_error);
        item.errorText = CategorizeErrorMessage(item.errorCode, error.what());
    } catch (...) {
        item.failed = true;
        item.errorCode = int(mcp::error_code::internal_error);
        item.errorText = "INTERNAL_ERROR: unknown exception";
    }
}

} // namespace

mcp::json ExecuteOnMainThread(std::function<mcp::json()> work)
{
    if (ServerThread::IsMainThread()) {
        throw mcp::mcp_exception(mcp::error_code::internal_error,
                                 "INTERNAL_ERROR: a main-thread call was posted from the main thread, which "
                                 "would wait for itself.");
    }
    auto item = std::make_shared<MainThreadWork>();
    item->work = std::move(work);
    // Read once, so the deadline and the error text agree even if SetBusyLimit runs meanwhile.
    const int64_t limit = sBusyLimitMilliseconds;
    {
        std::lock_guard<std::mutex> lock(sDispatchMutex);
        if (sShuttingDown) {
            throw mcp::mcp_exception(mcp::error_code::internal_error, kShuttingDownText);
        }
        sDispatchQueue.push_back(item);
    }
    sArrivalCV.notify_all();
    // Loaded into a local, so the pointer tested is the pointer called.
    if (void (*wakeUp)() = sWakeUp) {
        wakeUp();
    }
    {
        std::unique_lock<std::mutex> lock(sDispatchMutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
        // Done without taken is how Close ends an item still in the queue.
        if (!sDispatchCV.wait_until(lock, deadline, [&] { return item->done || item->taken; })) {
            // Not taken in time: withdrawn under the lock, so it never runs later.
            sDispatchQueue.erase(std::remove(sDispatchQueue.begin(), sDispatchQueue.end(), item),
                                 sDispatchQueue.end());
            throw BusyError(limit);
        }
        // No deadline here: the work may already have changed something, and the busy text
        // promises that nothing changed.
        sDispatchCV.wait(lock, [&] { return item->done; });
    }
    if (item->failed) {
        throw mcp::mcp_exception(item->errorCode, item->errorText);
    }
    return std::move(item->result);
}

McpHandlerFunction MainThreadDispatch(McpHandler handler)
{
    return [handler](const mcp::json& arguments, const std::string& sessionId) {
        // Capturing by reference holds because ExecuteOnMainThread returns after the call has
        // ended or been withdrawn.
        return ExecuteOnMainThread([&] { return handler(arguments, sessionId); });
    };
}

void DispatchQueue::Open()
{
    std::lock_guard<std::mutex> lock(sDispatchMutex);
    sShuttingDown = false;
}

void DispatchQueue::Close()
{
    {
        std::lock_guard<std::mutex> lock(sDispatchMutex);
        sShuttingDown = true;
        for (const std::shared_ptr<MainThreadWork>& item : sDispatchQueue) {
            // Queued items have not been taken, so no Run writes these fields at the same time.
            item->failed = true;
            item->errorCode = int(mcp::error_code::internal_error);
            item->errorText = kShuttingDownText;
            item->done = true;
        }
        sDispatchQueue.clear();
    }
    sDispatchCV.notify_all();
}

void DispatchQueue::RunQueued()
{
    std::vector<std::shared_ptr<MainThreadWork>> taken;
    {
        std::lock_guard<std::mutex> lock(sDispatchMutex);
        if (sDispatchQueue.empty()) {
            return;
        }
        // The swap leaves an empty queue behind, so a call posted while these run waits for the
        // next phase.
        taken.swap(sDispatchQueue);
        for (const std::shared_ptr<MainThreadWork>& item : taken) {
            item->taken = true;
        }
    }
    // A waiter may have seen its call taken and now waits for it to end.
    sDispatchCV.notify_all();
    for (const std::shared_ptr<MainThreadWork>& item : taken) {
        Run(*item);
        {
            std::lock_guard<std::mutex> lock(sDispatchMutex);
            item->done = true;
        }
        sDispatchCV.notify_all();
    }
}

void DispatchQueue::WaitAndRun(std::chrono::nanoseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(sDispatchMutex);
            // A non-empty queue wins over a passed deadline, so calls already waiting still run
            // before the return.
            if (!sArrivalCV.wait_until(lock, deadline, [] { return !sDispatchQueue.empty(); })) {
                return;
            }
        }
        // Called after the lock's scope has ended, because RunQueued locks the same mutex.
        RunQueued();
    }
}

size_t DispatchQueue::QueuedCount()
{
    std::lock_guard<std::mutex> lock(sDispatchMutex);
    return sDispatchQueue.size();
}

void DispatchQueue::SetBusyLimit(std::chrono::milliseconds limit)
{
    sBusyLimitMilliseconds = limit.count();
}

void DispatchQueue::SetWakeUp(void (*wakeUp)())
{
    sWakeUp = wakeUp;
}

} // namespace KS
