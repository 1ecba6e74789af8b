#include "shell/StringPool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace KS {
namespace {

// Bytes of the page not zero; the allocator writes nothing into a page.
int NonZeroBytes(const StringPool::Page& page)
{
    int count = 0;
    for (uint64_t index = 0; index < page.size; ++index) {
        count += page.memory[index] != 0 ? 1 : 0;
    }
    return count;
}

TEST(StringPoolTest, StartsWithOnePageThatServesUpToItsOverheads)
{
    StringPool pool;
    ASSERT_EQ(pool.GetPages().size(), 1u);
    EXPECT_EQ(pool.GetPages()[0].size, 8192u);
    // Page sizes are planned so a page serves at least this much in one block.
    EXPECT_NE(pool.AllocateString(8160 - 1), nullptr);
    EXPECT_EQ(pool.GetPages().size(), 1u);
}

TEST(StringPoolTest, ALargeStringAddsOneRoundedPageThatAClearKeepsZeroed)
{
    StringPool pool;
    char* large = pool.AllocateString(20000);
    ASSERT_NE(large, nullptr);
    std::memset(large, 'x', 20000);
    ASSERT_EQ(pool.GetPages().size(), 2u);
    EXPECT_EQ(pool.GetPages()[1].size, 24576u);
    pool.ClearPool();
    ASSERT_EQ(pool.GetPages().size(), 2u);
    // The string is gone.
    EXPECT_LE(NonZeroBytes(pool.GetPages()[0]), 16);
    EXPECT_LE(NonZeroBytes(pool.GetPages()[1]), 16);
    // The kept page serves the same request again without growing.
    EXPECT_NE(pool.AllocateString(20000), nullptr);
    EXPECT_EQ(pool.GetPages().size(), 2u);
}

TEST(StringPoolTest, EdgeLengthsGiveABlockOrNull)
{
    StringPool pool;
    EXPECT_NE(pool.AllocateString(0), nullptr);
    EXPECT_EQ(pool.AllocateString(-1), nullptr);
    EXPECT_EQ(pool.DuplicateString(nullptr), nullptr);
    // Near INT_MAX the page would pass the allocator's bound: refused before any allocation.
    EXPECT_EQ(pool.AllocateString(INT_MAX), nullptr);
    EXPECT_EQ(pool.AllocateString(INT_MAX - 40), nullptr);
    EXPECT_EQ(pool.GetPages().size(), 1u);
}

TEST(StringPoolTest, StringsStayDistinctUntilTheClear)
{
    StringPool pool;
    std::vector<char*> copies;
    for (int index = 0; index < 2000; ++index) {
        const std::string text = "label " + std::to_string(index);
        copies.push_back(pool.DuplicateString(text.c_str()));
        ASSERT_NE(copies.back(), nullptr);
    }
    for (int index = 0; index < 2000; ++index) {
        EXPECT_STREQ(copies[size_t(index)], ("label " + std::to_string(index)).c_str());
    }
    EXPECT_GT(pool.GetPages().size(), 1u);
    const size_t pages = pool.GetPages().size();
    pool.ClearPool();
    // A second frame of the same strings fits the pages the first one made.
    for (int index = 0; index < 2000; ++index) {
        ASSERT_NE(pool.DuplicateString(("label " + std::to_string(index)).c_str()), nullptr);
    }
    EXPECT_EQ(pool.GetPages().size(), pages);
}

} // namespace
} // namespace KS
