#include "core/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/AddressSanitizer.h"
#include "core/ChunkSlabs.h"

namespace KS {

// Sits at the start of its chunk, which is aligned to its own size, so a
// block's address finds it.
struct BlockPool::Chunk {
    BlockPool* owner;
    Chunk* previous;  // in the partial list, while listed
    Chunk* next;
    void* free;       // freed blocks, each holding the next one's address
    uint8_t* unused;  // the first block never given out
    int32_t used;
    bool listed;
};

namespace {

constexpr size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

// One large page of the usual size.
constexpr size_t kSlabBytes = size_t(2) << 20;

// The leak checker looks for pointers in the heap's blocks, never in mapped
// slabs: under the address sanitizer chunks stay on the heap, so what pooled
// objects point at is not reported as leaked.
constexpr bool kChunksFromSlabs = !kAddressSanitized;

// Every pool's chunks, never destroyed (blocks may outlive any owner). A
// chunk whose last block is freed goes back to them, not to the heap.
ChunkSlabs& Chunks()
{
    static ChunkSlabs* sChunks = new ChunkSlabs(BlockPool::kChunkBytes, kSlabBytes);
    return *sChunks;
}

} // namespace

BlockPool::BlockPool(size_t blockSize, size_t alignment)
{
    const size_t step = std::max(alignment, alignof(void*));
    mBlockSize = RoundUp(std::max(blockSize, sizeof(void*)), step);
    mFirstOffset = RoundUp(sizeof(Chunk), step);
}

BlockPool::~BlockPool()
{
    // Every block was freed: only the listed chunks and the spare remain.
    while (mPartial != nullptr) {
        Chunk* chunk = mPartial;
        Unlink(*chunk);
        ReleaseChunk(chunk);
    }
    ReleaseChunk(mSpare);
}

void* BlockPool::Allocate()
{
    ScopedObjectMutex lock(mMutex);
    Chunk* chunk = mPartial;
    if (chunk == nullptr) {
        chunk = mSpare != nullptr ? mSpare : NewChunk();
        mSpare = chunk == mSpare ? nullptr : mSpare;
        PushPartial(*chunk);
    }
    void* block = chunk->free;
    if (block != nullptr) {
        chunk->free = *static_cast<void**>(block);
    } else {
        block = chunk->unused;
        chunk->unused += mBlockSize;
    }
    ++chunk->used;
    ++mBlocksInUse;
    const uint8_t* end = reinterpret_cast<uint8_t*>(chunk) + kChunkBytes;
    if (chunk->free == nullptr && chunk->unused + mBlockSize > end) {
        Unlink(*chunk);  // full: found again through its blocks' addresses
    }
    return block;
}

void BlockPool::Free(void* block)
{
    if (block == nullptr) {
        return;
    }
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkBytes - 1));
    chunk->owner->FreeInChunk(*chunk, block);
}

void BlockPool::FreeInChunk(Chunk& chunk, void* address)
{
    ScopedObjectMutex lock(mMutex);
    // An interior address (a base class further in) frees the block it lies in.
    uint8_t* first = reinterpret_cast<uint8_t*>(&chunk) + mFirstOffset;
    uint8_t* block = first + size_t(static_cast<uint8_t*>(address) - first) / mBlockSize * mBlockSize;
    *reinterpret_cast<void**>(block) = chunk.free;
    chunk.free = block;
    --chunk.used;
    --mBlocksInUse;
    if (chunk.used > 0) {
        if (!chunk.listed) {
            PushPartial(chunk);
        }
        return;
    }
    if (chunk.listed) {
        Unlink(chunk);
    }
    if (mSpare == nullptr) {
        chunk.free = nullptr;
        chunk.unused = first;
        mSpare = &chunk;
    } else {
        ReleaseChunk(&chunk);
    }
}

BlockPool::Chunk* BlockPool::NewChunk()
{
    void* memory = kChunksFromSlabs ? Chunks().Take() : nullptr;
    if (memory == nullptr) {
        // Ends the program as a failed new does, or gives a chunk the slabs take back as their own.
        memory = ::operator new(kChunkBytes, std::align_val_t(kChunkBytes));
    }
    auto* chunk = new (memory) Chunk{this, nullptr, nullptr, nullptr, static_cast<uint8_t*>(memory) + mFirstOffset,
                                     0, false};
    ++mChunkCount;
    return chunk;
}

void BlockPool::ReleaseChunk(Chunk* chunk)
{
    if (chunk != nullptr) {
        --mChunkCount;
        if constexpr (kChunksFromSlabs) {
            Chunks().Give(chunk);
        } else {
            ::operator delete(chunk, std::align_val_t(kChunkBytes));
        }
    }
}

void BlockPool::PushPartial(Chunk& chunk)
{
    chunk.previous = nullptr;
    chunk.next = mPartial;
    if (mPartial != nullptr) {
        mPartial->previous = &chunk;
    }
    mPartial = &chunk;
    chunk.listed = true;
}

void BlockPool::Unlink(Chunk& chunk)
{
    (chunk.previous != nullptr ? chunk.previous->next : mPartial) = chunk.next;
    if (chunk.next != nullptr) {
        chunk.next->previous = chunk.previous;
    }
    chunk.previous = chunk.next = nullptr;
    chunk.listed = false;
}

int64_t BlockPool::GetBlocksInUse() const
{
    ScopedObjectMutex lock(mMutex);
    return mBlocksInUse;
}

int32_t BlockPool::GetChunkCount() const
{
    ScopedObjectMutex lock(mMutex);
    return mChunkCount;
}

} // namespace KS
