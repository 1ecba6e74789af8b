/*
 * Starts a fixed set of threads that sleep on one condition variable, take queued tasks under the
 * shared mutex and run them outside it, until the stop flag is set and the queue is drained.
 */
#include "mcp/thread_pool.h"

namespace mcp {

thread_pool::thread_pool(unsigned count) {
    workers.reserve(count);
    for (unsigned index = 0; index < count; ++index) {
        workers.emplace_back([this] { work(); });
    }
}

void thread_pool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        stopping = true;
    }
    condition.notify_all();
    for (std::thread& worker : workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void thread_pool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(queue_mutex);
            condition.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (stopping && tasks.empty()) {
                return;
            }
            task = std::move(tasks.front());
            tasks.pop();
        }
        // Runs with the mutex released, so other workers can take tasks meanwhile.
        task();
    }
}

} // namespace mcp
