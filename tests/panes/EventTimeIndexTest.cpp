/*
 * Checks counting of events by time block, first on a small hand-made row and then against a plain
 * scan of random rows. A block includes its start and excludes its end, and removed events and NaN
 * times are left out.
 */
#include "panes/EventTimeIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace KS;

namespace {

TEST(EventTimeIndex, CountsEventsInHalfOpenBlocks) {
    EventTimeIndex index;
    index.Build({0.3f, 0.1f, 0.2f, 0.1f, NAN, 0.25f}, {false, false, false, false, false, true});
    struct Row {
        float start, length;
        int count, first;
    } rows[] = {
        {0.1f, 0.1f, 2, 1},  // 0.1 twice; 0.2 is the next block's
        {0.2f, 0.1f, 1, 2},  // the removed 0.25 does not count
        {0.3f, 0.1f, 1, 0},
        {0.0f, 1.0f, 4, 0},
        {0.5f, 0.1f, 0, -1},
        {0.1f, 0.0f, 0, -1}, // a block of no length holds nothing
        {NAN, 0.1f, 0, -1},
    };
    for (const Row& r : rows) {
        // The first index follows the row's order, not time: the block from 0 to 1 reports index
        // 0, at 0.3, although 0.1 at index 1 is earlier.
        const EventTimeIndex::Count c = index.CountIn(r.start, r.length);
        EXPECT_EQ(c.count, r.count) << r.start;
        EXPECT_EQ(c.first, r.first) << r.start;
    }
}

TEST(EventTimeIndex, EqualsScanningTheRow) {
    std::mt19937 random(85);
    std::vector<float> times(300);
    std::vector<bool> removed(300);
    for (size_t i = 0; i < times.size(); ++i) {
        // Times are hundredths from 0 to 9.99, so equal times and events exactly on a block's
        // start can occur. The fixed seed repeats the same data on each run.
        times[i] = float(random() % 1000) / 100.0f;
        removed[i] = random() % 7 == 0;
    }
    EventTimeIndex index;
    index.Build(times, removed);
    for (int block = 0; block < 200; ++block) {
        const float start = float(random() % 1000) / 100.0f, length = float(random() % 100) / 100.0f;
        int count = 0, first = -1;
        for (size_t i = 0; i < times.size(); ++i) {
            if (removed[i] || !(times[i] >= start && times[i] < start + length))
                continue;
            first = first < 0 ? int(i) : first;
            ++count;
        }
        const EventTimeIndex::Count c = index.CountIn(start, length);
        ASSERT_EQ(c.count, count) << start << " + " << length;
        ASSERT_EQ(c.first, first);
    }
}

} // namespace
