/*
 * Gives out table indices from a queue of freed ones first, growing the table only while that
 * queue is empty.
 */
#include "graphics/HandleAllocator.h"

#include "graphics/GfxTypes.h"

namespace gfx {

uint16_t HandleAllocator::Allocate()
{
    uint16_t index;
    if (mFreeHead < mFree.size()) {
        index = mFree[mFreeHead++];
        if (mFreeHead == mFree.size()) {
            mFree.clear();
            mFreeHead = 0;
        }
    } else if (mUsed.size() < kInvalidHandle) {
        index = uint16_t(mUsed.size());
        mUsed.push_back(false);
    } else {
        return kInvalidHandle;
    }
    mUsed[index] = true;
    ++mCount;
    return index;
}

void HandleAllocator::Free(uint16_t index)
{
    // Stops a double Free, which would queue the index twice and give two owners one slot.
    if (!IsAllocated(index)) {
        return;
    }
    mUsed[index] = false;
    mFree.push_back(index);
    --mCount;
}

} // namespace gfx
