/*
 * Interrupts a waiting event loop with a registered SDL event. Two atomics are shared between
 * threads: the event's type, uint32_t(-1) until Install succeeds, and a flag that Post sets and
 * Take clears.
 */
#include "client/LoopWakeUp.h"

#include <atomic>

namespace KS {

namespace {

std::atomic<uint32_t> sEventType{uint32_t(-1)};
std::atomic<bool> sPosted{false};

} // namespace

bool LoopWakeUp::Install()
{
    if (sEventType != uint32_t(-1)) {
        return true;
    }
    const uint32_t type = SDL_RegisterEvents(1);
    if (type == uint32_t(-1)) {
        return false;
    }
    sEventType = type;
    return true;
}

void LoopWakeUp::Post()
{
    const uint32_t type = sEventType;
    if (type == uint32_t(-1) || sPosted.exchange(true)) {
        return;
    }
    SDL_Event event{};
    event.type = type;
    if (SDL_PushEvent(&event) <= 0) {
        // Nothing was queued for Take to clear the flag with, so later posts would be swallowed.
        sPosted = false;
    }
}

bool LoopWakeUp::Take(const SDL_Event& event)
{
    if (event.type != sEventType.load() || event.type == uint32_t(-1)) {
        return false;
    }
    sPosted = false;
    return true;
}

} // namespace KS
