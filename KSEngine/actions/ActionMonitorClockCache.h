#pragma once

#include <cstddef>
#include <cstdint>

#include "core/TimeManager.h"

namespace KS {

// The times of the clocks that the action monitor's walk compares sleeping
// sequences against, each read from the time manager once instead of once a
// sequence: thousands of sleepers share a handful of clocks, and a clock
// lookup costs more than the rest of a sleeper's check. Only running an
// action can register, reset or remove a clock, so the walk forgets every
// time after each sequence it updates. Lives for one walk.
class ActionMonitorClockCache {
public:
    explicit ActionMonitorClockCache(TimeManager& time) : mTime(time) { Forget(); }
    ActionMonitorClockCache(const ActionMonitorClockCache&) = delete;
    ActionMonitorClockCache& operator=(const ActionMonitorClockCache&) = delete;

    // The clock's time in seconds, as TimeManager::GetClock answers it.
    double GetTime(uint64_t clockID)
    {
        Entry& entry = mEntries[Slot(clockID)];
        if (entry.clockID != clockID) {
            entry = Entry{clockID, mTime.GetClock(clockID).time};
        }
        return entry.time;
    }
    void Forget()
    {
        for (size_t slot = 0; slot < kSlotCount; ++slot) {
            mEntries[slot].clockID = EmptyMark(slot);
        }
    }

private:
    static constexpr size_t kSlotBits = 3;  // 8 clocks at once; a game has a few
    static constexpr size_t kSlotCount = size_t(1) << kSlotBits;

    struct Entry {
        uint64_t clockID;
        double time;
    };

    // Clock ids are project-chosen: a multiplicative hash spreads any pattern of them.
    static constexpr size_t Slot(uint64_t clockID)
    {
        return size_t((clockID * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    // An empty slot holds an id that hashes to another slot, so no lookup
    // matches it and the check needs no flag of its own.
    static constexpr uint64_t EmptyMark(size_t slot)
    {
        static_assert(Slot(1) != Slot(0), "the two empty marks hash apart");
        return slot == Slot(0) ? 1 : 0;
    }

    TimeManager& mTime;
    Entry mEntries[kSlotCount];
};

} // namespace KS
