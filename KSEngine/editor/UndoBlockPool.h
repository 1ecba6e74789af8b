#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// Blocks for the undo stack's steps and the cells they copy, laid one after
// another in 64 KiB chunks. The stack keeps every step it is given, so the
// heap would hand each of a command's many steps (a write of 100,000 actions
// makes a step and two cell copies an action) a fresh block of its own,
// where the pool moves a pointer on. A chunk goes back (to large-page slabs
// the undo stacks share, the heap under the address sanitizer) once the pool
// has moved on from it and the last of its blocks is freed: when the stack
// drops its steps, or when a handle that outlived the stack lets its step go.
// Allocation is the stack's (main thread); a block may be freed on any
// thread, and after its pool is gone.
class UndoBlockPool {
public:
    static constexpr size_t kChunkBytes = size_t(64) * 1024;
    // Of every block: enough for the steps and their cells.
    static constexpr size_t kAlignment = 8;

    UndoBlockPool() = default;
    // Lets go of the chunk it fills; blocks still held keep it.
    ~UndoBlockPool();
    UndoBlockPool(const UndoBlockPool&) = delete;
    UndoBlockPool& operator=(const UndoBlockPool&) = delete;

    // Null when memory runs out. A block too large to share a chunk well gets one of its own.
    void* Allocate(size_t bytes);
    // A block of any pool; null is ignored.
    static void Free(void* block);

    // Chunks not yet given back, over every pool.
    static int64_t GetChunksHeld();

private:
    struct Chunk;

    // Leaves the chunk filled (if any) for a new one; false when memory runs out.
    bool NextChunk();
    // Adds the blocks given from the chunk filled to its hold, and lets go of it.
    void LeaveChunk();
    // A chunk of its own for one large block, or null.
    static unsigned char* LoneBlock(size_t need);
    // Back to where it came from: its last hold is gone.
    static void Release(Chunk* chunk);

    Chunk* mChunk = nullptr;           // the one filled; null before the first block
    unsigned char* mNext = nullptr;    // its first byte not given out
    unsigned char* mEnd = nullptr;     // its end
    int64_t mGiven = 0;                // blocks given from it, counted into its hold when it is left
};

} // namespace KS
