#pragma once

#include <atomic>
#include <cstdint>

namespace KS {

// The stamp behind every clock deadline an action has given (see
// Action::GetClockDeadline). A sequence asleep on a deadline notes the stamp;
// an action that changes a setting its deadline is made from moves it on, so
// every sleeping sequence takes a fresh look at its next update. Such edits
// are rare (the editor, a load), so waking all at once costs little.
class ActionDeadlines {
public:
    static uint32_t GetStamp() { return sStamp.load(std::memory_order_relaxed); }
    static void SettingsChanged() { sStamp.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint32_t> sStamp{0};
};

} // namespace KS
