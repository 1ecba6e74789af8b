#include "core/UniqueIDSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/Object.h"

namespace {

// Random inserts and erases, clustered as unique ids are, against std::set:
// every answer and the size agree, also across the table's growth and the
// backward shifts of erasing inside long runs.
TEST(UniqueIDSetTest, AgreesWithAnOrderedSetThroughGrowthAndErasure)
{
    KS::UniqueIDSet set;
    std::set<uint64_t> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 200000; ++step) {
        const uint64_t id = (uint64_t(random() % 3) << 32) | (random() % 5000);
        if (random() % 3 == 0) {
            ASSERT_EQ(set.Erase(id), expected.erase(id) == 1) << step;
        } else {
            ASSERT_EQ(set.Insert(id), expected.insert(id).second) << step;
        }
        ASSERT_EQ(set.Size(), expected.size());
    }
    for (uint64_t slot = 0; slot < 5000; ++slot) {
        for (uint64_t pool = 0; pool < 3; ++pool) {
            const uint64_t id = (pool << 32) | slot;
            EXPECT_EQ(set.Contains(id), expected.count(id) == 1) << id;
        }
    }
    ASSERT_FALSE(expected.empty());
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(*expected.begin()));
}

TEST(UniqueIDSetTest, TheNullIdIsNeverHeld)
{
    KS::UniqueIDSet set;
    EXPECT_FALSE(set.Insert(KS::kNullObjectID));
    EXPECT_FALSE(set.Contains(KS::kNullObjectID));
    EXPECT_FALSE(set.Erase(KS::kNullObjectID));
    EXPECT_TRUE(set.Insert(0));
    EXPECT_TRUE(set.Contains(0));
    EXPECT_EQ(set.Size(), 1u);
}

} // namespace
