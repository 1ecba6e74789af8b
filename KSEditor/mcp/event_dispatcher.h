// The record of one client session, held by shared pointer by the session
// table and by everything that works on the session.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

namespace mcp {

class event_dispatcher {
public:
    using clock = std::chrono::steady_clock;

    explicit event_dispatcher(clock::time_point now) : last_activity(now) {}
    ~event_dispatcher() { close(); }
    event_dispatcher(const event_dispatcher&) = delete;
    event_dispatcher& operator=(const event_dispatcher&) = delete;

    // Once closed a record never opens again.
    void close() { closed.store(true); }

    void refresh_activity(clock::time_point now) {
        std::lock_guard<std::mutex> lock(event_mutex);
        last_activity = now;
    }
    clock::time_point last_activity_time() const {
        std::lock_guard<std::mutex> lock(event_mutex);
        return last_activity;
    }

private:
    mutable std::mutex event_mutex; // guards last_activity
    std::atomic<bool> closed{false};
    clock::time_point last_activity; // read by the idle check
};

} // namespace mcp
