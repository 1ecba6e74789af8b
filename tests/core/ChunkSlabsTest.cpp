#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "core/ChunkSlabs.h"

namespace {

constexpr size_t kChunk = size_t(64) << 10;
constexpr size_t kSlab = size_t(2) << 20;
constexpr size_t kPerSlab = kSlab / kChunk;

// Chunks from several slabs: each aligned to its size, fresh ones zeroed,
// none overlapping another, and a slab mapped only once the last is carved up.
TEST(ChunkSlabs, ChunksAreAlignedZeroedAndApartOverSlabs)
{
    KS::ChunkSlabs slabs(kChunk, kSlab);
    std::set<uintptr_t> starts;
    std::vector<unsigned char> zeros(kChunk, 0);
    for (size_t i = 0; i < kPerSlab * 2 + 1; ++i) {
        auto* chunk = static_cast<unsigned char*>(slabs.Take());
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(uintptr_t(chunk) % kChunk, 0u);
        EXPECT_EQ(std::memcmp(chunk, zeros.data(), kChunk), 0) << "chunk " << i;
        std::memset(chunk, 0xA5, kChunk);
        starts.insert(uintptr_t(chunk));
        EXPECT_EQ(slabs.GetSlabCount(), i / kPerSlab + 1) << "chunk " << i;
    }
    EXPECT_EQ(starts.size(), kPerSlab * 2 + 1);
    for (auto at = starts.begin(), next = std::next(at); next != starts.end(); ++at, ++next) {
        EXPECT_GE(*next - *at, kChunk);
    }
}

// Given-back chunks are taken again, the last given first, before any
// fresh chunk is carved or a slab mapped; their bytes are as they were left.
TEST(ChunkSlabs, GivenChunksAreTakenAgainBeforeFreshOnes)
{
    KS::ChunkSlabs slabs(kChunk, kSlab);
    std::vector<void*> taken;
    for (size_t i = 0; i < kPerSlab; ++i) {
        taken.push_back(slabs.Take());
    }
    static_cast<unsigned char*>(taken[3])[kChunk - 1] = 7;
    slabs.Give(taken[3]);
    slabs.Give(taken[0]);
    slabs.Give(nullptr);
    EXPECT_EQ(slabs.Take(), taken[0]);
    void* again = slabs.Take();
    EXPECT_EQ(again, taken[3]);
    EXPECT_EQ(static_cast<unsigned char*>(again)[kChunk - 1], 7);
    EXPECT_EQ(slabs.GetSlabCount(), 1u);
    void* fresh = slabs.Take();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), fresh), 0);
    EXPECT_EQ(slabs.GetSlabCount(), 2u);
}

} // namespace
