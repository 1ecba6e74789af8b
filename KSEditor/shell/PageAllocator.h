#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace KS {

// Hands out aligned blocks from memory pools its owner lends it, in constant
// time for any request some pool's class shows room for. Blocks are never
// freed singly: the owner resets the allocator to forget them all and lends
// the same pools again. Nothing is written into the pools. Not thread-safe.
class PageAllocator {
public:
    static constexpr size_t kAlignSize = 8;
    // Smaller pools cost more bookkeeping than they serve.
    static constexpr uint64_t kMinPoolSize = 64;
    // Largest pool, and so largest block, taken: bigger requests are refused,
    // never allocated.
    static constexpr uint64_t kMaxPoolSize = uint64_t(1) << 30;

    // Forgets every pool and block; pools must be added again.
    void Reset();
    // False when the memory is too small, too large or misaligned to be a pool.
    bool AddPool(void* memory, uint64_t bytes);
    // Null when no pool has the room.
    void* Malloc(uint64_t bytes);

private:
    // A pool's unused tail; it is filed under the highest bit of its length.
    struct Pool {
        uint8_t* next;
        uint8_t* end;
        uint32_t slot;  // its place in its class's list
        int sizeClass;  // -1 once full
    };
    static constexpr int kClassCount = 64;

    void File(uint32_t pool);
    void Unfile(uint32_t pool);
    int FindPool(uint64_t size) const;

    std::vector<Pool> mPools;
    std::array<std::vector<uint32_t>, kClassCount> mClasses;
    uint64_t mClassMap = 0;  // bit c set while class c lists a pool
};

} // namespace KS
