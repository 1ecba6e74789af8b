#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/ObjectMutex.h"

namespace KS {

// Blocks of one size carved from 64 KiB chunks, so objects of one type made
// one after another lie one after another in memory and a frame that walks
// them reads memory in order. Chunks come from slabs on large pages shared
// by every pool (from the heap under the address sanitizer), and a chunk
// goes back to them once its last block is freed (one empty chunk is kept
// against churn). Any thread; one
// mutex per pool.
class BlockPool {
public:
    static constexpr size_t kChunkBytes = size_t(64) * 1024;
    // Larger blocks, or stricter alignments, are not pooled: too few fit a chunk.
    static constexpr size_t kLargestBlock = 4096;
    static constexpr size_t kLargestAlignment = 64;

    static constexpr bool Pools(size_t size, size_t alignment)
    {
        return size <= kLargestBlock && alignment <= kLargestAlignment;
    }

    // Under the address sanitizer every block comes from the heap instead, so
    // it still sees each use after free and each leak.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kPooling = false;
#else
    static constexpr bool kPooling = true;
#endif

    // The one pool of T's blocks, never destroyed (objects may outlive any owner).
    template <typename T>
    static BlockPool& For()
    {
        static BlockPool* sBlocks = new BlockPool(sizeof(T), alignof(T));
        return *sBlocks;
    }
    // T's blocks come from For<T>(): pooling is on and T passes Pools.
    template <typename T>
    static constexpr bool kPooled = kPooling && Pools(sizeof(T), alignof(T));
    // A T made in a block of For<T>() when T is pooled, else on the heap; Unmake ends it.
    template <typename T>
    static T* Make()
    {
        if constexpr (kPooled<T>) {
            return new (For<T>().Allocate()) T();
        } else {
            return new T();
        }
    }
    template <typename T>
    static void Unmake(T* object)
    {
        if constexpr (kPooled<T>) {
            if (object != nullptr) {
                object->~T();
                Free(object);
            }
        } else {
            delete object;
        }
    }

    // blockSize and alignment must pass Pools.
    BlockPool(size_t blockSize, size_t alignment);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Never null: a failed chunk allocation ends the program as a failed new does.
    void* Allocate();
    // Any address inside a block Allocate gave out, from any pool; null is ignored.
    static void Free(void* block);

    size_t GetBlockSize() const { return mBlockSize; }
    // Blocks given out and not freed.
    int64_t GetBlocksInUse() const;
    // Chunks held, the spare one included.
    int32_t GetChunkCount() const;

private:
    struct Chunk;

    Chunk* NewChunk();
    void FreeInChunk(Chunk& chunk, void* address);
    void Unlink(Chunk& chunk);
    void PushPartial(Chunk& chunk);
    void ReleaseChunk(Chunk* chunk);

    mutable ObjectMutex mMutex;
    size_t mBlockSize;
    size_t mFirstOffset;    // of the first block from the chunk's start, past the header
    Chunk* mPartial = nullptr;  // chunks with room, the one allocated from first
    Chunk* mSpare = nullptr;    // an empty chunk kept for the next allocation
    int64_t mBlocksInUse = 0;
    int32_t mChunkCount = 0;
};

} // namespace KS
