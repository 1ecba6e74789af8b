#include "core/HostCallbacks.h"

#include <atomic>
#include <mutex>

namespace KS {

namespace {

// Function-local so logging during static start-up finds them built.
std::atomic<std::shared_ptr<const HostCallbacks>>& Published()
{
    static std::atomic<std::shared_ptr<const HostCallbacks>> block{std::make_shared<const HostCallbacks>()};
    return block;
}

std::mutex& SetterMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::shared_ptr<const HostCallbacks> HostCallbacks::Current()
{
    return Published().load(std::memory_order_acquire);
}

void HostCallbacks::SetLog(Log logLines, Log errorLines)
{
    struct Change {
        Log logLines;
        Log errorLines;
    } change{logLines, errorLines};
    Edit([](HostCallbacks& block, const void* context) {
        const Change* c = static_cast<const Change*>(context);
        block.log = c->logLines;
        block.error = c->errorLines;
    }, &change);
}

void HostCallbacks::Edit(Editing edit, const void* context)
{
    std::lock_guard<std::mutex> lock(SetterMutex());
    auto next = std::make_shared<HostCallbacks>(*Current());
    edit(*next, context);
    Published().store(std::move(next), std::memory_order_release);
}

} // namespace KS
