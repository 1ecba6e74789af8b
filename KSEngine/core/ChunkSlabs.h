#pragma once

#include <cstddef>
#include <vector>

#include "core/ObjectMutex.h"

namespace KS {

// Chunks of one size, each aligned to its size, carved from slabs mapped on
// large pages, for the block pools. A load of 100,000 objects in chunks of
// the heap's small pages faults a fresh 4 KiB page in for every few
// objects, and under a virtual machine's paging those faults cost more than
// making the objects and vary from run to run. A chunk given back waits for
// the next taker; slabs go back to the system only with the source. Any
// thread.
class ChunkSlabs {
public:
    // Both powers of two, chunkBytes no larger than slabBytes.
    ChunkSlabs(size_t chunkBytes, size_t slabBytes);
    ~ChunkSlabs();
    ChunkSlabs(const ChunkSlabs&) = delete;
    ChunkSlabs& operator=(const ChunkSlabs&) = delete;

    // A chunk aligned to its size, its bytes zero when fresh and as left when
    // given back before; null when the system has no memory.
    void* Take();
    // chunk came from this source's Take and is not used again by its giver.
    void Give(void* chunk);

    size_t GetSlabCount() const;

private:
    mutable ObjectMutex mMutex;
    size_t mChunkBytes;
    size_t mSlabBytes;
    void* mGiven = nullptr;          // chunks given back, each holding the next one's address
    unsigned char* mCarved = nullptr;  // the next chunk of the newest slab never taken
    unsigned char* mSlabEnd = nullptr;
    std::vector<void*> mSlabs;
};

} // namespace KS
