/*
 * Reuses the chunk given back last, then carves the newest slab front to back, and maps another
 * slab only when both run out. One mutex guards all of this state.
 */
#include "core/ChunkSlabs.h"

#include "core/PosixPages.h"

namespace KS {

ChunkSlabs::ChunkSlabs(size_t chunkBytes, size_t slabBytes) : mChunkBytes(chunkBytes), mSlabBytes(slabBytes) {}

ChunkSlabs::~ChunkSlabs()
{
    for (void* slab : mSlabs) {
        PosixPages::Unmap(slab, mSlabBytes);
    }
}

void* ChunkSlabs::Take()
{
    ScopedObjectMutex lock(mMutex);
    if (mGiven != nullptr) {
        void* chunk = mGiven;
        mGiven = *static_cast<void**>(chunk);
        return chunk;
    }
    // Both are null at first, so the first Take maps a slab. Later they meet exactly, because the
    // chunk size divides the slab size.
    if (mCarved == mSlabEnd) {
        void* slab = PosixPages::MapAligned(mSlabBytes);
        if (slab == nullptr) {
            return nullptr;
        }
        mSlabs.push_back(slab);
        mCarved = static_cast<unsigned char*>(slab);
        mSlabEnd = mCarved + mSlabBytes;
    }
    void* chunk = mCarved;
    mCarved += mChunkBytes;
    return chunk;
}

void ChunkSlabs::Give(void* chunk)
{
    if (chunk == nullptr) {
        return;
    }
    ScopedObjectMutex lock(mMutex);
    *static_cast<void**>(chunk) = mGiven;
    mGiven = chunk;
}

size_t ChunkSlabs::GetSlabCount() const
{
    ScopedObjectMutex lock(mMutex);
    return mSlabs.size();
}

} // namespace KS
