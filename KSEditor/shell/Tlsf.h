#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// A two-level segregated-fit allocator over memory pools its owner hands it:
// constant-time allocation, each block preceded by one size word. Blocks are
// never freed singly; the owner re-creates the allocator to forget them all
// and hands the same pools again. Not thread-safe.
class Tlsf {
public:
    static constexpr size_t kAlignSize = 8;
    // The size word in front of every block.
    static constexpr size_t kAllocOverhead = 8;
    // A pool spends this on its first block's header and the closing sentinel.
    static constexpr size_t kPoolOverhead = 16;
    // Largest pool, and so largest block, taken: bigger requests are refused,
    // never allocated.
    static constexpr uint64_t kMaxPoolSize = uint64_t(1) << 30;

    Tlsf();
    Tlsf(const Tlsf&) = delete;
    Tlsf& operator=(const Tlsf&) = delete;

    // Forgets every pool and block; pools must be added again.
    void Reset();
    // False when the memory is too small, too large or misaligned to be a pool.
    bool AddPool(void* memory, uint64_t bytes);
    // Null when no free block holds bytes.
    void* Malloc(uint64_t bytes);

private:
    static constexpr int kSecondLevelLog2 = 5;
    static constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
    static constexpr int kFirstLevelShift = kSecondLevelLog2 + 3;  // 3: log2 of the alignment
    static constexpr uint64_t kSmallBlockSize = uint64_t(1) << kFirstLevelShift;
    static constexpr int kFirstLevelMax = 31;
    static constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;

    // The size word sits just before a block's payload; the link words live
    // in the payload while the block is free; prevPhysical belongs to the
    // block before, as the last word of its payload.
    struct Block {
        Block* prevPhysical;
        uint64_t size;
        Block* nextFree;
        Block* prevFree;
    };
    static constexpr uint64_t kMinBlockSize = sizeof(Block) - sizeof(Block*);
    static constexpr uint64_t kPayloadOffset = 2 * sizeof(Block*);

    static void Mapping(uint64_t size, int& firstLevel, int& secondLevel);
    Block* FindFree(uint64_t size, int& firstLevel, int& secondLevel);
    void Insert(Block* block);
    void Remove(Block* block, int firstLevel, int secondLevel);

    uint32_t mFirstLevelMap = 0;
    uint32_t mSecondLevelMap[kFirstLevelCount] = {};
    Block* mFree[kFirstLevelCount][kSecondLevelCount] = {};
};

} // namespace KS
