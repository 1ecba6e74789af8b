// The record of one client session, held by shared pointer by the session
// table and by everything that works on the session. A legacy event stream
// also queues its events here for the request thread that writes them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace httplib {
class DataSink;
} // namespace httplib

namespace mcp {

class event_dispatcher {
public:
    using clock = std::chrono::steady_clock;

    explicit event_dispatcher(clock::time_point now) : last_activity(now) {}
    ~event_dispatcher() { close(); }
    event_dispatcher(const event_dispatcher&) = delete;
    event_dispatcher& operator=(const event_dispatcher&) = delete;

    // Once closed a record never opens again; every waiter wakes once.
    void close();
    bool is_closed() const { return closed.load(); }

    void refresh_activity(clock::time_point now) {
        std::lock_guard<std::mutex> lock(event_mutex);
        last_activity = now;
    }
    clock::time_point last_activity_time() const {
        std::lock_guard<std::mutex> lock(event_mutex);
        return last_activity;
    }

    // Queues a complete event text for the stream; false, queueing nothing,
    // when the record is closed or the text empty. Never waits for the network.
    bool send_event(const std::string& text);
    // Waits up to timeout for queued events and writes them all, in order,
    // to sink outside the lock. False when the stream should end: the record
    // closed, no sink, or a write failed (which closes the record).
    bool wait_event(httplib::DataSink* sink, std::chrono::milliseconds timeout);
    // Waits up to timeout; true when the record closed meanwhile (or before).
    bool wait_closed(std::chrono::milliseconds timeout);

private:
    mutable std::mutex event_mutex; // guards pending_events and last_activity
    std::condition_variable event_cv;  // an event queued or the record closed
    std::deque<std::string> pending_events;
    std::atomic<bool> closed{false};
    clock::time_point last_activity; // read by the idle check
};

} // namespace mcp
