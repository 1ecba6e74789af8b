#include "core/HostCallbacks.h"

#include <memory>
#include <mutex>
#include <utility>

namespace KS {

namespace {

// Function-local so logging during static start-up finds them built. The
// block is swapped whole under a short lock (the library's atomic shared
// pointer is not one the thread checker can follow); readers copy the pointer
// and use the block without holding anything.
std::shared_ptr<const HostCallbacks>& Published()
{
    static std::shared_ptr<const HostCallbacks> block = std::make_shared<const HostCallbacks>();
    return block;
}

std::mutex& PublishMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::mutex& SetterMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::shared_ptr<const HostCallbacks> HostCallbacks::Current()
{
    std::lock_guard<std::mutex> lock(PublishMutex());
    return Published();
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
    std::shared_ptr<const HostCallbacks> previous;
    {
        std::lock_guard<std::mutex> publish(PublishMutex());
        previous = std::exchange(Published(), std::move(next));
    }
}

} // namespace KS
