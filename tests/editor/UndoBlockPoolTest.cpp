#include "editor/UndoBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using KS::UndoBlockPool;

// Blocks of mixed sizes follow each other, aligned and apart, over several
// chunks, and keep what was written into them.
TEST(UndoBlockPool, BlocksAreAlignedApartAndKeepTheirBytesOverSeveralChunks)
{
    const int64_t held = UndoBlockPool::GetChunksHeld();
    std::vector<uint8_t*> blocks;
    std::vector<size_t> sizes;
    {
        UndoBlockPool pool;
        for (size_t i = 0; blocks.size() < 3000; ++i) {
            const size_t size = 1 + (i * 37) % 300;
            auto* block = static_cast<uint8_t*>(pool.Allocate(size));
            ASSERT_NE(block, nullptr);
            std::memset(block, int(i & 0xFF), size);
            blocks.push_back(block);
            sizes.push_back(size);
        }
        EXPECT_GE(UndoBlockPool::GetChunksHeld() - held, 3) << "the blocks fill several chunks";
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % UndoBlockPool::kAlignment, 0u);
        ASSERT_EQ(blocks[i][0], uint8_t(i & 0xFF)) << "block " << i << " was overwritten";
        ASSERT_EQ(blocks[i][sizes[i] - 1], uint8_t(i & 0xFF)) << "block " << i << " was overwritten";
    }
    EXPECT_EQ(std::set<uint8_t*>(blocks.begin(), blocks.end()).size(), blocks.size());
    // The pool is gone and its blocks still hold their chunks, freed in any order.
    std::reverse(blocks.begin(), blocks.begin() + long(blocks.size() / 2));
    for (uint8_t* block : blocks) {
        UndoBlockPool::Free(block);
    }
    UndoBlockPool::Free(nullptr);
    EXPECT_EQ(UndoBlockPool::GetChunksHeld(), held) << "every chunk went back with its last block";
}

// The chunk being filled stays while the pool may give out more of it, even
// when every block given so far is freed, and goes with the pool; a large
// block's chunk is its own, gone with it.
TEST(UndoBlockPool, TheChunkFilledStaysUntilThePoolLeavesItAndALargeBlockHasItsOwn)
{
    const int64_t held = UndoBlockPool::GetChunksHeld();
    {
        UndoBlockPool pool;
        UndoBlockPool::Free(pool.Allocate(64));
        EXPECT_EQ(UndoBlockPool::GetChunksHeld(), held + 1);
        auto* small = static_cast<uint8_t*>(pool.Allocate(64));
        ASSERT_NE(small, nullptr);
        std::memset(small, 7, 64);

        const size_t largeBytes = UndoBlockPool::kChunkBytes * 2;
        auto* large = static_cast<uint8_t*>(pool.Allocate(largeBytes));
        ASSERT_NE(large, nullptr);
        std::memset(large, 9, largeBytes);
        EXPECT_EQ(UndoBlockPool::GetChunksHeld(), held + 2);
        EXPECT_EQ(large[largeBytes - 1], 9);
        UndoBlockPool::Free(large);
        EXPECT_EQ(UndoBlockPool::GetChunksHeld(), held + 1);

        // The same chunk goes on being filled after a large block.
        auto* next = static_cast<uint8_t*>(pool.Allocate(64));
        const auto chunkOf = [](const void* block) {
            return reinterpret_cast<uintptr_t>(block) / UndoBlockPool::kChunkBytes;
        };
        EXPECT_EQ(chunkOf(next), chunkOf(small));
        EXPECT_EQ(small[63], 7);
        UndoBlockPool::Free(small);
        UndoBlockPool::Free(next);
        EXPECT_EQ(UndoBlockPool::GetChunksHeld(), held + 1) << "the pool still fills it";
    }
    EXPECT_EQ(UndoBlockPool::GetChunksHeld(), held);
}

} // namespace
