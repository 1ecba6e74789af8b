/*
 * Checks a growing table of pointers: Append hands back consecutive indices from 0, Load gives the
 * pointer at an index or null, and Store overwrites an entry already appended. The last test sets
 * one appending thread against three readers, which share the table and two atomics: one ends
 * their loops, the other counts mismatches.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/SlotTable.h"

namespace {

// Entries are compared by address; the table never dereferences them.
std::vector<int> MakeTargets(size_t count) { return std::vector<int>(count); }

TEST(SlotTableTest, EntriesLoadBackAcrossChunkBoundaries)
{
    std::vector<int> targets = MakeTargets(1000);
    KS::SlotTable<int> table;
    for (size_t i = 0; i < targets.size(); ++i) {
        ASSERT_EQ(table.Append(&targets[i]), int32_t(i));
    }
    EXPECT_EQ(table.GetSize(), 1000);
    for (size_t i = 0; i < targets.size(); ++i) {
        ASSERT_EQ(table.Load(int32_t(i)), &targets[i]) << "index " << i;
    }
}

TEST(SlotTableTest, IndicesOutsideTheTableLoadNull)
{
    std::vector<int> targets = MakeTargets(70);
    KS::SlotTable<int> table;
    for (int& target : targets) {
        table.Append(&target);
    }
    // Inside an allocated chunk but past the end, in a chunk never allocated, and out of range.
    for (int32_t index : {70, 191, 192, 100000, INT32_MAX, -1, INT32_MIN}) {
        EXPECT_EQ(table.Load(index), nullptr) << "index " << index;
    }
}

TEST(SlotTableTest, StoreReplacesOnlyAppendedEntries)
{
    std::vector<int> targets = MakeTargets(2);
    KS::SlotTable<int> table;
    table.Append(&targets[0]);
    table.Store(0, nullptr);
    // Index 1 equals the size here, so it is not appended yet: Store must neither write it nor
    // grow the table. The null stored at 0, in contrast, is a legal value and still counts as an
    // entry.
    table.Store(1, &targets[1]);
    table.Store(-1, &targets[1]);
    EXPECT_EQ(table.Load(0), nullptr);
    EXPECT_EQ(table.Load(1), nullptr);
    EXPECT_EQ(table.GetSize(), 1);
}

TEST(SlotTableTest, ReadersSeeNullOrTheAppendedEntryWhileTheTableGrows)
{
    constexpr int32_t kCount = 20000;
    // Sized before the threads start and not resized after, so the readers can take element
    // addresses without a lock.
    std::vector<int> targets = MakeTargets(kCount);
    KS::SlotTable<int> table;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                int32_t size = table.GetSize();
                // Every index below the published size is filled; the next few may be either.
                int32_t end = size + 64 < kCount ? size + 64 : kCount;
                // Looks at up to 64 indices on both sides of the size, where the appends happen: a
                // size of 100 gives 36 to 163.
                for (int32_t index = size > 64 ? size - 64 : 0; index < end; ++index) {
                    int* entry = table.Load(index);
                    bool filled = index < size;
                    if ((filled && entry != &targets[size_t(index)]) ||
                        (!filled && entry != nullptr && entry != &targets[size_t(index)])) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (int32_t i = 0; i < kCount; ++i) {
        table.Append(&targets[size_t(i)]);
    }
    done = true;
    // The readers hold references to this test's locals, so they must end before it returns.
    // Joining also makes the count final.
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
