// A few worker threads that run queued tasks in arrival order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace mcp {

class thread_pool {
public:
    explicit thread_pool(unsigned count);
    // Runs the tasks still queued, then joins the workers.
    ~thread_pool() { shutdown(); }
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    // The task's result or exception reaches the returned future. Throws
    // std::runtime_error once the pool has begun stopping.
    template <typename Task>
    auto enqueue(Task task) -> std::future<std::invoke_result_t<Task>> {
        using result = std::invoke_result_t<Task>;
        auto packaged = std::make_shared<std::packaged_task<result()>>(std::move(task));
        std::future<result> future = packaged->get_future();
        {
            std::lock_guard<std::mutex> lock(queue_mutex);
            if (stopping) {
                throw std::runtime_error("Thread pool stopped, cannot add task");
            }
            tasks.emplace([packaged] { (*packaged)(); });
        }
        condition.notify_one();
        return future;
    }

    // As the destructor, earlier: an owner whose tasks use its members
    // finishes them while those members still live. Later calls do nothing.
    void shutdown();

private:
    void work();

    std::vector<std::thread> workers;
    std::queue<std::function<void()>> tasks;
    std::mutex queue_mutex;
    std::condition_variable condition;
    std::atomic<bool> stopping{false};
};

} // namespace mcp
