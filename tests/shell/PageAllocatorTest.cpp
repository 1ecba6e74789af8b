/*
 * Checks which pools the allocator refuses and that the blocks it hands out stay aligned, separate
 * and within the pool. The pool's memory belongs to the test.
 */
#include "shell/PageAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

namespace KS {
namespace {

TEST(PageAllocatorTest, RefusesPoolsItCannotUse)
{
    PageAllocator allocator;
    alignas(8) uint8_t small[32];
    EXPECT_FALSE(allocator.AddPool(small, sizeof small));
    EXPECT_FALSE(allocator.AddPool(nullptr, 8192));
    // One word more than 8192 bytes: from offset 4, 8196 bytes remain, so the size fits and the
    // misalignment alone is the reason for refusal.
    std::unique_ptr<uint64_t[]> memory(new uint64_t[1025]);
    EXPECT_FALSE(allocator.AddPool(reinterpret_cast<uint8_t*>(memory.get()) + 4, 8192));
    EXPECT_EQ(allocator.Malloc(1), nullptr);
}

TEST(PageAllocatorTest, BlocksAreAlignedDisjointAndInsideThePool)
{
    PageAllocator allocator;
    std::unique_ptr<uint64_t[]> memory(new uint64_t[1024]);
    uint8_t* begin = reinterpret_cast<uint8_t*>(memory.get());
    ASSERT_TRUE(allocator.AddPool(begin, 8192));
    std::set<std::pair<uintptr_t, uintptr_t>> blocks;
    for (uint64_t size : {1, 7, 24, 25, 100, 255, 256, 1000, 3000}) {
        auto* block = static_cast<uint8_t*>(allocator.Malloc(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % PageAllocator::kAlignSize, 0u);
        EXPECT_GE(block, begin);
        EXPECT_LE(block + size, begin + 8192);
        const auto range = std::make_pair(reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block) + size);
        for (const auto& other : blocks) {
            // Ranges are half open, so blocks may touch.
            EXPECT_TRUE(range.second <= other.first || other.second <= range.first);
        }
        blocks.insert(range);
    }
    // Full now: what is left is less than 8192 minus what was handed out.
    EXPECT_EQ(allocator.Malloc(4096), nullptr);
    allocator.Reset();
    // Even 8 bytes fail now, since Reset drops the pool as well as the blocks.
    EXPECT_EQ(allocator.Malloc(8), nullptr);
}

} // namespace
} // namespace KS
