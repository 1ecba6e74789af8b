#pragma once

#include <vector>

namespace KS {

// A track's frame events sorted by time, built at each timeline rebuild, so
// a frame block's event-count dot reads only the events inside the block
// rather than the whole row for each block.
class EventTimeIndex {
public:
    struct Count {
        int count = 0;
        int first = -1; // the lowest event index counted: its colour fills the dot
    };

    // times[i] is event i's time; removed events are left out by the caller (NaN counts nowhere).
    void Build(const std::vector<float>& times, const std::vector<bool>& removed);
    // The events whose time lies in [start, start + length).
    Count CountIn(float start, float length) const;

private:
    struct Entry {
        float time;
        int index;
    };
    std::vector<Entry> mEntries;
};

} // namespace KS
