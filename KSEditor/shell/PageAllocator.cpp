/*
 * Serves blocks by moving a pointer through pools lent by the owner, so a block carries no header.
 * Each pool with room is listed under the highest bit of its remaining length, and a bitmap marks
 * the lists in use. Malloc rounds the request, has FindPool choose a pool, cuts the block off its
 * front and refiles the pool when its class drops.
 */
#include "shell/PageAllocator.h"

#include <bit>

namespace KS {

namespace {

int HighestBit(uint64_t value)
{
    return 63 - std::countl_zero(value);
}

// A tail too short for one block is filed nowhere.
int ClassOf(uint64_t room)
{
    return room < PageAllocator::kAlignSize ? -1 : HighestBit(room);
}

} // namespace

void PageAllocator::Reset()
{
    // Lists are emptied, not freed, so a per-frame reset allocates nothing.
    mPools.clear();
    for (std::vector<uint32_t>& pools : mClasses) {
        pools.clear();
    }
    mClassMap = 0;
}

bool PageAllocator::AddPool(void* memory, uint64_t bytes)
{
    if (memory == nullptr || reinterpret_cast<uintptr_t>(memory) % kAlignSize != 0 || bytes < kMinPoolSize ||
        bytes > kMaxPoolSize) {
        return false;
    }
    auto* begin = static_cast<uint8_t*>(memory);
    // The length is cut to a multiple of 8: 100 bytes give a 96-byte pool.
    mPools.push_back({begin, begin + (bytes & ~uint64_t(kAlignSize - 1)), 0, -1});
    File(uint32_t(mPools.size() - 1));
    return true;
}

void PageAllocator::File(uint32_t pool)
{
    Pool& record = mPools[pool];
    record.sizeClass = ClassOf(uint64_t(record.end - record.next));
    if (record.sizeClass < 0) {
        return;
    }
    std::vector<uint32_t>& pools = mClasses[size_t(record.sizeClass)];
    record.slot = uint32_t(pools.size());
    pools.push_back(pool);
    mClassMap |= uint64_t(1) << record.sizeClass;
}

void PageAllocator::Unfile(uint32_t pool)
{
    const Pool& record = mPools[pool];
    std::vector<uint32_t>& pools = mClasses[size_t(record.sizeClass)];
    const uint32_t last = pools.back();
    // The last entry fills the gap, so nothing shifts, but the moved pool must learn its new slot.
    pools[record.slot] = last;
    mPools[last].slot = record.slot;
    pools.pop_back();
    if (pools.empty()) {
        mClassMap &= ~(uint64_t(1) << record.sizeClass);
    }
}

int PageAllocator::FindPool(uint64_t size) const
{
    // Any pool of a higher class has at least twice the request's top bit.
    const int sizeClass = HighestBit(size);
    // A request of 40 is class 5: a pool with 64 or more left fits unmeasured, while one with 32
    // would not.
    const uint64_t above = sizeClass + 1 < kClassCount ? mClassMap & (~uint64_t(0) << (sizeClass + 1)) : 0;
    if (above != 0) {
        return int(mClasses[size_t(std::countr_zero(above))].back());
    }
    // Only the request's own class can still hold a pool with the room.
    for (uint32_t pool : mClasses[size_t(sizeClass)]) {
        if (uint64_t(mPools[pool].end - mPools[pool].next) >= size) {
            return int(pool);
        }
    }
    return -1;
}

void* PageAllocator::Malloc(uint64_t bytes)
{
    if (bytes > kMaxPoolSize) {
        return nullptr;
    }
    // 13 bytes become 16, and zero bytes still take 8, so no two blocks share an address.
    const uint64_t size = bytes == 0 ? kAlignSize : (bytes + kAlignSize - 1) & ~uint64_t(kAlignSize - 1);
    const int pool = FindPool(size);
    if (pool < 0) {
        return nullptr;
    }
    Pool& record = mPools[size_t(pool)];
    uint8_t* block = record.next;
    record.next += size;
    // Taking 24 from 96 leaves 72, still class 6; taking 16 more leaves 56, which moves to class
    // 5.
    if (ClassOf(uint64_t(record.end - record.next)) != record.sizeClass) {
        Unfile(uint32_t(pool));
        File(uint32_t(pool));
    }
    return block;
}

} // namespace KS
