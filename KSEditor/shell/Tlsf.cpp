/*
 * Serves aligned blocks from memory pools through free lists sorted by size, with two levels of
 * bitmaps telling which lists hold anything. AddPool turns a pool into one big free block; Malloc
 * has FindFree pick a block, takes it off its list, splits off what is left over and files that
 * again. A map bit is set exactly while its list has a block, which Insert and Remove must keep
 * true because FindFree relies on it. Block headers live inside the pools, so the owner must keep
 * that memory in place.
 */
#include "shell/Tlsf.h"

#include <bit>

namespace KS {

namespace {

uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

int HighestBit(uint64_t value)
{
    return 63 - std::countl_zero(value);
}

} // namespace

Tlsf::Tlsf()
{
    Reset();
}

void Tlsf::Reset()
{
    mFirstLevelMap = 0;
    for (int first = 0; first < kFirstLevelCount; ++first) {
        mSecondLevelMap[first] = 0;
        for (int second = 0; second < kSecondLevelCount; ++second) {
            mFree[first][second] = nullptr;
        }
    }
}

void Tlsf::Mapping(uint64_t size, int& firstLevel, int& secondLevel)
{
    if (size < kSmallBlockSize) {
        firstLevel = 0;
        secondLevel = int(size / (kSmallBlockSize / kSecondLevelCount));
        return;
    }
    const int high = HighestBit(size);
    // The top bit picks the first level and the five bits below it the second: 1000 has top bit 9,
    // 1000 >> 4 is 62, and without the leading 32 that is list 30 of level 2, which holds 992 to
    // 1007.
    secondLevel = int((size >> (high - kSecondLevelLog2)) ^ (uint64_t(1) << kSecondLevelLog2));
    firstLevel = high - (kFirstLevelShift - 1);
}

bool Tlsf::AddPool(void* memory, uint64_t bytes)
{
    if (memory == nullptr || reinterpret_cast<uintptr_t>(memory) % kAlignSize != 0 || bytes > kMaxPoolSize ||
        bytes < kPoolOverhead + kMinBlockSize) {
        return false;
    }
    // For 8192 bytes usable is 8176: the first block's size word takes the first 8 bytes and the
    // sentinel's the last 8.
    const uint64_t usable = (bytes - kPoolOverhead) & ~uint64_t(kAlignSize - 1);
    // The first block's prevPhysical word lies before the pool: it is never read.
    auto* first = reinterpret_cast<Block*>(static_cast<uint8_t*>(memory) - sizeof(Block*));
    first->size = usable;
    Insert(first);
    // A used sentinel of size 0 closes the pool.
    auto* sentinel = reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(first) + kPayloadOffset + usable -
                                              sizeof(Block*));
    sentinel->size = 0;
    return true;
}

void Tlsf::Insert(Block* block)
{
    int first = 0;
    int second = 0;
    Mapping(block->size, first, second);
    block->prevFree = nullptr;
    block->nextFree = mFree[first][second];
    if (block->nextFree != nullptr) {
        block->nextFree->prevFree = block;
    }
    mFree[first][second] = block;
    mFirstLevelMap |= 1u << first;
    mSecondLevelMap[first] |= 1u << second;
}

void Tlsf::Remove(Block* block, int firstLevel, int secondLevel)
{
    if (block->prevFree != nullptr) {
        block->prevFree->nextFree = block->nextFree;
    } else {
        mFree[firstLevel][secondLevel] = block->nextFree;
    }
    if (block->nextFree != nullptr) {
        block->nextFree->prevFree = block->prevFree;
    }
    if (mFree[firstLevel][secondLevel] == nullptr) {
        mSecondLevelMap[firstLevel] &= ~(1u << secondLevel);
        if (mSecondLevelMap[firstLevel] == 0) {
            mFirstLevelMap &= ~(1u << firstLevel);
        }
    }
}

Tlsf::Block* Tlsf::FindFree(uint64_t size, int& firstLevel, int& secondLevel)
{
    // Good fit: rounded up to the next list, any block found there is big enough.
    uint64_t rounded = size;
    if (size >= kSmallBlockSize) {
        // 1000 becomes 1015, which maps to the list from 1008 up, so its blocks need no size
        // check.
        rounded += (uint64_t(1) << (HighestBit(size) - kSecondLevelLog2)) - 1;
    }
    Mapping(rounded, firstLevel, secondLevel);
    if (firstLevel < kFirstLevelCount) {
        uint32_t secondMap = mSecondLevelMap[firstLevel] & (~0u << secondLevel);
        if (secondMap == 0) {
            const uint32_t firstMap =
                firstLevel + 1 < kFirstLevelCount ? mFirstLevelMap & (~0u << (firstLevel + 1)) : 0;
            if (firstMap != 0) {
                firstLevel = std::countr_zero(firstMap);
                secondMap = mSecondLevelMap[firstLevel];
            }
        }
        if (secondMap != 0) {
            secondLevel = std::countr_zero(secondMap);
            return mFree[firstLevel][secondLevel];
        }
    }
    // The rounding may skip the one list whose blocks still fit: a pool's
    // single block serves a request up to its whole size.
    Mapping(size, firstLevel, secondLevel);
    if (firstLevel >= kFirstLevelCount) {
        return nullptr;
    }
    for (Block* block = mFree[firstLevel][secondLevel]; block != nullptr; block = block->nextFree) {
        if (block->size >= size) {
            return block;
        }
    }
    return nullptr;
}

void* Tlsf::Malloc(uint64_t bytes)
{
    if (bytes > kMaxPoolSize) {
        return nullptr;
    }
    // Requests under 24 bytes, 0 included, get 24; the limit check above keeps the rounding from
    // overflowing.
    const uint64_t size = bytes < kMinBlockSize ? kMinBlockSize : AlignUp(bytes, kAlignSize);
    int first = 0;
    int second = 0;
    Block* block = FindFree(size, first, second);
    if (block == nullptr) {
        return nullptr;
    }
    Remove(block, first, second);
    uint8_t* payload = reinterpret_cast<uint8_t*>(block) + kPayloadOffset;
    // Splits when the rest can carry its size word and the 24-byte minimum: 104 bytes from a block
    // of 8176 leave 8176 - 104 - 8 = 8064. Otherwise the whole block goes out, surplus included.
    if (block->size >= size + sizeof(Block)) {
        // rest begins on the last word of the payload handed out, where its prevPhysical lies;
        // that word is the caller's and must not be written.
        auto* rest = reinterpret_cast<Block*>(payload + size - sizeof(Block*));
        rest->size = block->size - size - kAllocOverhead;
        block->size = size;
        Insert(rest);
    }
    return payload;
}

} // namespace KS
