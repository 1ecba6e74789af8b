#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "core/BlockPool.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace {

using KS::BlockPool;

struct PoolShape {
    size_t size;
    size_t alignment;
};

class BlockPoolShapes : public testing::TestWithParam<PoolShape> {};

// Blocks made one after another lie one after another, each aligned and
// apart from the others, over several chunks.
TEST_P(BlockPoolShapes, BlocksFollowEachOtherAlignedAndApart)
{
    const PoolShape shape = GetParam();
    BlockPool pool(shape.size, shape.alignment);
    const size_t count = BlockPool::kChunkBytes / pool.GetBlockSize() * 3;
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(static_cast<uint8_t*>(pool.Allocate()));
        std::fill_n(blocks.back(), shape.size, uint8_t(i));
    }
    size_t following = 0;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % shape.alignment, 0u);
        EXPECT_GE(pool.GetBlockSize(), shape.size);
        following += i > 0 && blocks[i] == blocks[i - 1] + pool.GetBlockSize() ? 1 : 0;
    }
    // Only a chunk's first block does not follow the one before.
    EXPECT_GE(following, count - size_t(pool.GetChunkCount()));
    EXPECT_EQ(std::set<uint8_t*>(blocks.begin(), blocks.end()).size(), count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(blocks[i][shape.size - 1], uint8_t(i)) << "block " << i << " was overwritten";
    }
    EXPECT_EQ(pool.GetBlocksInUse(), int64_t(count));
    for (uint8_t* block : blocks) {
        BlockPool::Free(block);
    }
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
    EXPECT_EQ(pool.GetChunkCount(), 1) << "one empty chunk is kept, the others go back";
}

INSTANTIATE_TEST_SUITE_P(Shapes, BlockPoolShapes,
                         testing::Values(PoolShape{1, 1}, PoolShape{24, 8}, PoolShape{100, 4}, PoolShape{448, 16},
                                         PoolShape{4096, 64}));

TEST(BlockPool, FreedBlockIsGivenOutAgainAndAnInteriorAddressFreesItsBlock)
{
    BlockPool pool(64, 8);
    uint8_t* first = static_cast<uint8_t*>(pool.Allocate());
    uint8_t* second = static_cast<uint8_t*>(pool.Allocate());
    BlockPool::Free(second + 40);  // as a base class further into the object
    EXPECT_EQ(pool.GetBlocksInUse(), 1);
    EXPECT_EQ(pool.Allocate(), second);
    BlockPool::Free(second);
    BlockPool::Free(first);
    BlockPool::Free(nullptr);
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
}

TEST(BlockPool, FullChunkTakesBlocksAgainOnceOneIsFreed)
{
    BlockPool pool(1000, 8);
    std::vector<void*> blocks;
    while (pool.GetChunkCount() < 2) {
        blocks.push_back(pool.Allocate());
    }
    // The first chunk is full; a block freed there is the next one given out.
    void* inFirst = blocks.front();
    BlockPool::Free(inFirst);
    EXPECT_EQ(pool.Allocate(), inFirst);
    for (void* block : blocks) {
        BlockPool::Free(block);
    }
    EXPECT_EQ(pool.GetChunkCount(), 1);
}

// A pooled object of two bases goes through its whole destructor and back
// to its pool when its last handle goes.
class Tracked : public KS::Object {
public:
    static inline int sDestroyed = 0;
    ~Tracked() override { ++sDestroyed; }
};
struct SecondBase {
    virtual ~SecondBase() = default;
    double payload[3] = {1, 2, 3};
};
class TwoBases : public SecondBase, public Tracked {};

TEST(BlockPool, TrackedObjectOfTwoBasesIsDestroyedWhole)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    Tracked::sDestroyed = 0;
    std::vector<KS::Handle<Tracked>> objects;
    for (int i = 0; i < 100; ++i) {
        objects.emplace_back(tracker->CreateObject<TwoBases>(0));
    }
    std::set<uint64_t> ids;
    for (const KS::Handle<Tracked>& object : objects) {
        ASSERT_TRUE(object.Valid());
        ids.insert(object.GetUniqueID());
    }
    EXPECT_EQ(ids.size(), objects.size());
    const uint64_t first = objects.front().GetUniqueID();
    objects.clear();
    EXPECT_EQ(Tracked::sDestroyed, 100);
    EXPECT_FALSE(tracker->IsValid(first));
}

// A plain struct made through the pool is constructed, then destroyed once,
// whether the build pools it or gives it a heap block.
struct Made {
    static inline int sDestroyed = 0;
    int32_t value = 7;
    ~Made() { ++sDestroyed; }
};

TEST(BlockPool, MadeBlocksAreConstructedAndUnmadeOnce)
{
    Made::sDestroyed = 0;
    const int64_t inUse = BlockPool::For<Made>().GetBlocksInUse();
    std::vector<Made*> made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(BlockPool::Make<Made>());
        ASSERT_NE(made.back(), nullptr);
        EXPECT_EQ(made.back()->value, 7);
    }
    EXPECT_EQ(BlockPool::For<Made>().GetBlocksInUse(), inUse + (BlockPool::kPooling ? 3 : 0));
    for (Made* block : made) {
        BlockPool::Unmake(block);
    }
    BlockPool::Unmake<Made>(nullptr);
    EXPECT_EQ(Made::sDestroyed, 3);
    EXPECT_EQ(BlockPool::For<Made>().GetBlocksInUse(), inUse);
}

} // namespace
