#include "editor/UndoBlockPool.h"

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <new>

#include "core/AddressSanitizer.h"
#include "core/ChunkSlabs.h"

namespace KS {

// Sits at the start of its chunk, which is aligned to kChunkBytes, so a
// block's address finds it.
struct UndoBlockPool::Chunk {
    // Blocks given out and not freed, plus kFilling while a pool fills the
    // chunk: frees count down at once and the pool's blocks are added when it
    // leaves, so giving a block out is a pointer moved on, no lock and no count.
    std::atomic<int64_t> held;
    bool fromSlabs;  // else from the heap
};

namespace {

constexpr size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

// More than the blocks of any chunk.
constexpr int64_t kFilling = int64_t(1) << 40;

// Larger blocks would leave too much of a chunk unused: each gets a chunk of its own.
constexpr size_t kLargestShared = UndoBlockPool::kChunkBytes / 8;
constexpr size_t kSlabBytes = size_t(2) << 20;
constexpr size_t kLineBytes = 64;
constexpr size_t kPrefetchAhead = 2048;  // bytes: about three steps of one action each

// As for the object pools: the leak checker reads the heap's blocks, never
// mapped slabs, so under the address sanitizer chunks stay on the heap.
constexpr bool kChunksFromSlabs = !kAddressSanitized;
// Before each block under the address sanitizer: its size, so that the block
// is poisoned again when it is freed and a use after that is caught.
constexpr size_t kHeaderBytes = kAddressSanitized ? UndoBlockPool::kAlignment : 0;

std::atomic<int64_t> sChunksHeld{0};

// The undo stacks' chunks, never destroyed (blocks may outlive any stack).
// A chunk given back waits for the next stack that needs one: a long write
// undone and dropped, then made again, faults in no fresh pages.
ChunkSlabs& Slabs()
{
    static ChunkSlabs* sSlabs = new ChunkSlabs(UndoBlockPool::kChunkBytes, kSlabBytes);
    return *sSlabs;
}

} // namespace

UndoBlockPool::~UndoBlockPool()
{
    LeaveChunk();
}

void* UndoBlockPool::Allocate(size_t bytes)
{
    const size_t need = RoundUp(kHeaderBytes + bytes, kAlignment);
    unsigned char* at = nullptr;
    if (need > kLargestShared) {
        at = LoneBlock(need);
        if (at == nullptr) {
            return nullptr;
        }
    } else {
        if (need > size_t(mEnd - mNext) && !NextChunk()) {
            return nullptr;
        }
        at = mNext;
        mNext += need;
        ++mGiven;
        // A chunk taken again is cold: the lines a few steps ahead are asked
        // for now, so that filling them later does not wait on each.
        for (size_t line = 0; line < need; line += kLineBytes) {
            __builtin_prefetch(mNext + kPrefetchAhead + line, 1);
        }
    }
    if constexpr (kAddressSanitized) {
        ASAN_UNPOISON_MEMORY_REGION(at, need);
        *reinterpret_cast<size_t*>(at) = need;
    }
    return at + kHeaderBytes;
}

void UndoBlockPool::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    unsigned char* at = static_cast<unsigned char*>(block) - kHeaderBytes;
    if constexpr (kAddressSanitized) {
        ASAN_POISON_MEMORY_REGION(at, *reinterpret_cast<const size_t*>(at));
    }
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(at) & ~uintptr_t(kChunkBytes - 1));
    if (chunk->held.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Release(chunk);
    }
}

int64_t UndoBlockPool::GetChunksHeld()
{
    return sChunksHeld.load(std::memory_order_relaxed);
}

bool UndoBlockPool::NextChunk()
{
    LeaveChunk();
    void* memory = kChunksFromSlabs ? Slabs().Take() : nullptr;
    const bool fromSlabs = memory != nullptr;
    if (memory == nullptr) {
        memory = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes), std::nothrow);
        if (memory == nullptr) {
            return false;
        }
    }
    mChunk = new (memory) Chunk{{kFilling}, fromSlabs};
    sChunksHeld.fetch_add(1, std::memory_order_relaxed);
    mNext = static_cast<unsigned char*>(memory) + RoundUp(sizeof(Chunk), kAlignment);
    mEnd = static_cast<unsigned char*>(memory) + kChunkBytes;
    ASAN_POISON_MEMORY_REGION(mNext, size_t(mEnd - mNext));
    return true;
}

void UndoBlockPool::LeaveChunk()
{
    if (mChunk == nullptr) {
        return;
    }
    Chunk* chunk = mChunk;
    const int64_t change = mGiven - kFilling;
    mChunk = nullptr;
    mNext = mEnd = nullptr;
    mGiven = 0;
    if (chunk->held.fetch_add(change, std::memory_order_acq_rel) + change == 0) {
        Release(chunk);
    }
}

unsigned char* UndoBlockPool::LoneBlock(size_t need)
{
    // Aligned as a shared chunk, so that the block's address finds its start the same way.
    const size_t first = RoundUp(sizeof(Chunk), kAlignment);
    void* memory = ::operator new(first + need, std::align_val_t(kChunkBytes), std::nothrow);
    if (memory == nullptr) {
        return nullptr;
    }
    new (memory) Chunk{{1}, false};
    sChunksHeld.fetch_add(1, std::memory_order_relaxed);
    return static_cast<unsigned char*>(memory) + first;
}

void UndoBlockPool::Release(Chunk* chunk)
{
    sChunksHeld.fetch_sub(1, std::memory_order_relaxed);
    const bool fromSlabs = chunk->fromSlabs;
    chunk->~Chunk();
    if (fromSlabs) {
        // Poisoned parts are unpoisoned when given out again.
        Slabs().Give(chunk);
    } else {
        ::operator delete(chunk, std::align_val_t(kChunkBytes));
    }
}

} // namespace KS
