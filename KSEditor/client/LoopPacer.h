#pragma once

#include <cstdint>

namespace KS {

// When the editor's loop draws and how long it rests. It draws while the
// window is focused and shown, or an MCP client is connected; otherwise it
// waits for events at most kIdleWait. Frames follow the display: a swap
// that returned before the next refresh (a virtual display does not wait)
// sleeps until it. The clock is handed in, in nanoseconds.
class LoopPacer {
public:
    static constexpr uint64_t kIdleWaitNanoseconds = 100000000;  // 0.1 s
    static constexpr uint64_t kDefaultRefreshNanoseconds = 16666667;

    explicit LoopPacer(uint64_t refreshNanoseconds = kDefaultRefreshNanoseconds);

    static bool ShouldDraw(bool focused, bool hidden, bool minimised, bool mcpClients)
    {
        return mcpClients || (focused && !hidden && !minimised);
    }
    // After a swap that ended at now: how long to sleep so frames stay a
    // refresh apart; 0 when the swap itself waited.
    uint64_t AfterSwap(uint64_t now);
    void SetRefresh(uint64_t refreshNanoseconds);
    uint64_t GetRefresh() const { return mRefresh; }

private:
    uint64_t mRefresh;
    uint64_t mNext = 0;  // the earliest end of the next frame; 0 before the first
};

} // namespace KS
