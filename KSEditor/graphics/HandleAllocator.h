#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

// Hands out the indices of one handle table. A freed index is reused only
// after everything handed out before it, so a stale handle is rarely live.
class HandleAllocator {
public:
    // kInvalidHandle when all 65535 indices are in use.
    uint16_t Allocate();
    void Free(uint16_t index);
    bool IsAllocated(uint16_t index) const { return index < mUsed.size() && mUsed[index]; }
    uint32_t Count() const { return mCount; }

private:
    std::vector<bool> mUsed;
    std::vector<uint16_t> mFree;  // oldest freed at the front
    size_t mFreeHead = 0;
    uint32_t mCount = 0;
};

} // namespace gfx
