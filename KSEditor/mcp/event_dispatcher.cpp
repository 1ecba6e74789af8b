/*
 * Hands event texts from sending threads to a stream thread through a queue guarded by one mutex.
 * send_event appends and wakes the waiters, while wait_event takes the whole queue and writes it
 * out. Once close has run, senders are refused and waiters return.
 */
#include "mcp/event_dispatcher.h"

#include <httplib.h>

#include <vector>

namespace mcp {

void event_dispatcher::close() {
    {
        // Setting the flag under the mutex keeps a waiter from testing it, missing the notify and
        // then sleeping on.
        std::lock_guard<std::mutex> lock(event_mutex);
        if (closed.exchange(true)) {
            return;
        }
    }
    event_cv.notify_all();
}

bool event_dispatcher::send_event(const std::string& text) {
    if (closed || text.empty()) {
        return false;
    }
    try {
        std::lock_guard<std::mutex> lock(event_mutex);
        if (closed) {
            return false;
        }
        pending_events.push_back(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // All: the stream writer and the stream thread's heartbeat wait share the condition.
    event_cv.notify_all();
    return true;
}

bool event_dispatcher::wait_event(httplib::DataSink* sink, std::chrono::milliseconds timeout) {
    if (sink == nullptr || closed) {
        return false;
    }
    std::deque<std::string> ready;
    {
        std::unique_lock<std::mutex> lock(event_mutex);
        if (closed) {
            return false;
        }
        const auto deadline = clock::now() + timeout;
        event_cv.wait_until(lock, deadline, [this] { return closed || !pending_events.empty(); });
        if (closed) {
            return false;
        }
        if (pending_events.empty()) {
            return true;
        }
        ready.swap(pending_events);
    }
    try {
        for (const std::string& text : ready) {
            if (!sink->write(text.data(), text.size())) {
                // close takes event_mutex, so it can be called only here, after the block above
                // has released it.
                close();
                return false;
            }
        }
    } catch (...) {
        close();
        return false;
    }
    return true;
}

bool event_dispatcher::wait_closed(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(event_mutex);
    // A queued event also wakes this wait, but the predicate sends it back to sleep until closing
    // or timeout.
    return event_cv.wait_for(lock, timeout, [this] { return closed.load(); });
}

} // namespace mcp
