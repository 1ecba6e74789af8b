#include "core/UniqueIDSet.h"

#include <algorithm>

#include "core/Object.h"

namespace KS {

namespace {

constexpr size_t kFirstCapacity = 16;

} // namespace

size_t UniqueIDSet::Home(uint64_t id) const
{
    // Fibonacci hashing: unique ids are consecutive, so their low bits alone would cluster.
    return size_t((id * 0x9E3779B97F4A7C15ull) >> 17) & (mSlots.size() - 1);
}

bool UniqueIDSet::Contains(uint64_t id) const
{
    if (mCount == 0 || id == kNullObjectID) {
        return false;
    }
    for (size_t at = Home(id);; at = (at + 1) & (mSlots.size() - 1)) {
        if (mSlots[at] == id) {
            return true;
        }
        if (mSlots[at] == kNullObjectID) {
            return false;
        }
    }
}

void UniqueIDSet::Prefetch(uint64_t id) const
{
    if (!mSlots.empty()) {
        __builtin_prefetch(&mSlots[Home(id)], 1);
    }
}

bool UniqueIDSet::Insert(uint64_t id)
{
    if (id == kNullObjectID) {
        return false;
    }
    // Kept under three quarters full, so every probe ends at a free slot soon.
    if ((mCount + 1) * 4 > mSlots.size() * 3) {
        Grow(std::max(kFirstCapacity, mSlots.size() * 2));
    }
    size_t at = Home(id);
    while (mSlots[at] != kNullObjectID) {
        if (mSlots[at] == id) {
            return false;
        }
        at = (at + 1) & (mSlots.size() - 1);
    }
    mSlots[at] = id;
    ++mCount;
    return true;
}

bool UniqueIDSet::Erase(uint64_t id)
{
    if (mCount == 0 || id == kNullObjectID) {
        return false;
    }
    const size_t mask = mSlots.size() - 1;
    size_t at = Home(id);
    while (mSlots[at] != id) {
        if (mSlots[at] == kNullObjectID) {
            return false;
        }
        at = (at + 1) & mask;
    }
    // Backward shift: each later entry of the run moves into the hole when
    // its home does not lie between the hole and itself, so no tombstones build up.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; mSlots[next] != kNullObjectID; next = (next + 1) & mask) {
        const size_t home = Home(mSlots[next]);
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays) {
            mSlots[hole] = mSlots[next];
            hole = next;
        }
    }
    mSlots[hole] = kNullObjectID;
    --mCount;
    return true;
}

void UniqueIDSet::Clear()
{
    if (mCount != 0) {
        std::fill(mSlots.begin(), mSlots.end(), kNullObjectID);
        mCount = 0;
    }
}

void UniqueIDSet::Reserve(size_t count)
{
    size_t capacity = std::max(kFirstCapacity, mSlots.size());
    while (count * 4 > capacity * 3) {
        capacity *= 2;
    }
    if (capacity != mSlots.size()) {
        Grow(capacity);
    }
}

void UniqueIDSet::Grow(size_t capacity)
{
    std::vector<uint64_t> old(capacity, kNullObjectID);
    old.swap(mSlots);
    mCount = 0;
    for (uint64_t id : old) {
        if (id != kNullObjectID) {
            Insert(id);
        }
    }
}

} // namespace KS
