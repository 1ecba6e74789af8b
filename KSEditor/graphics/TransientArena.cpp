/*
 * Allocates by moving a used mark forward within a list of chunks. A request that does not fit the
 * current chunk goes to a later or new one. Shrink can pull a mark back, and Reset rewinds them
 * all.
 */
#include "graphics/TransientArena.h"

#include <algorithm>

namespace gfx {

bool TransientArena::Allocate(uint32_t bytes, uint32_t alignment, Allocation& out)
{
    if (bytes == 0 || alignment == 0 || mUsedBytes + bytes + alignment > kFrameLimitBytes) {
        return false;
    }
    for (; mCurrent < mChunks.size(); ++mCurrent) {
        Chunk& chunk = mChunks[mCurrent];
        // Rounds up by division, so the alignment need not be a power of two: used 10 with
        // alignment 12 gives 21 / 12 * 12 = 12.
        uint32_t offset = (chunk.used + alignment - 1) / alignment * alignment;
        if (uint64_t(offset) + bytes <= chunk.capacity) {
            mUsedBytes += offset - chunk.used + bytes;
            chunk.used = offset + bytes;
            out = {chunk.bytes.get() + offset, uint16_t(mCurrent), offset};
            return true;
        }
    }
    if (mChunks.size() >= UINT16_MAX) {
        return false;
    }
    Chunk chunk;
    chunk.capacity = std::max(kChunkBytes, bytes);
    // Every taker writes what it took: a new chunk need not be zeroed first.
    chunk.bytes = std::make_unique_for_overwrite<uint8_t[]>(chunk.capacity);
    chunk.used = bytes;
    mUsedBytes += bytes;
    mCurrent = mChunks.size();
    out = {chunk.bytes.get(), uint16_t(mCurrent), 0};
    mChunks.push_back(std::move(chunk));
    return true;
}

void TransientArena::Shrink(const Allocation& allocation, uint32_t bytes, uint32_t kept)
{
    if (kept >= bytes || allocation.chunk >= mChunks.size()) {
        return;
    }
    Chunk& chunk = mChunks[allocation.chunk];
    // Only the chunk's last allocation can shrink: offset 12 with 24 bytes needs used at 36, and
    // keeping 8 sets it to 20.
    if (chunk.bytes.get() + allocation.offset != allocation.data || chunk.used != allocation.offset + bytes) {
        return;
    }
    chunk.used = allocation.offset + kept;
    mUsedBytes -= bytes - kept;
}

void TransientArena::Reset()
{
    for (Chunk& chunk : mChunks) {
        chunk.used = 0;
    }
    mCurrent = 0;
    mUsedBytes = 0;
}

} // namespace gfx
