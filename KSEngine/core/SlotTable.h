#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace KS {

// An append-only array of pointers that readers index without a lock. Entries
// live in chunks that never move: chunk k holds kFirstChunk << k entries, so
// 26 chunks cover every non-negative int32 index and memory grows with use.
// One writer at a time (the caller serialises Append and Store); any number of
// readers may call Load meanwhile.
template <typename T>
class SlotTable {
public:
    SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable()
    {
        for (std::atomic<std::atomic<T*>*>& chunk : mChunks) {
            delete[] chunk.load(std::memory_order_relaxed);
        }
    }

    // The entry at index, or null for an index never appended or cleared.
    T* Load(int32_t index) const
    {
        if (index < 0) {
            return nullptr;
        }
        Position position = PositionOf(index);
        std::atomic<T*>* chunk = mChunks[position.chunk].load(std::memory_order_acquire);
        return chunk != nullptr ? chunk[position.offset].load(std::memory_order_acquire) : nullptr;
    }

    // Asks for the entry's line ahead of a Load; reads only the chunk's pointer.
    void Prefetch(int32_t index) const
    {
        if (index < 0) {
            return;
        }
        Position position = PositionOf(index);
        std::atomic<T*>* chunk = mChunks[position.chunk].load(std::memory_order_relaxed);
        if (chunk != nullptr) {
            __builtin_prefetch(&chunk[position.offset]);
        }
    }

    // Appends and returns the new index; -1 once every int32 index is taken.
    int32_t Append(T* entry)
    {
        int32_t index = mSize.load(std::memory_order_relaxed);
        if (index == kMaxSize) {
            return -1;
        }
        Position position = PositionOf(index);
        std::atomic<T*>* chunk = mChunks[position.chunk].load(std::memory_order_relaxed);
        if (chunk == nullptr) {
            chunk = new std::atomic<T*>[size_t(kFirstChunk) << position.chunk]();
            mChunks[position.chunk].store(chunk, std::memory_order_release);
        }
        chunk[position.offset].store(entry, std::memory_order_release);
        mSize.store(index + 1, std::memory_order_release);
        return index;
    }

    // Replaces an appended entry; an index outside the table is ignored.
    void Store(int32_t index, T* entry)
    {
        if (index < 0 || index >= mSize.load(std::memory_order_relaxed)) {
            return;
        }
        Position position = PositionOf(index);
        mChunks[position.chunk].load(std::memory_order_relaxed)[position.offset].store(entry, std::memory_order_release);
    }

    int32_t GetSize() const { return mSize.load(std::memory_order_acquire); }

private:
    static constexpr int kFirstChunkBits = 6;
    static constexpr uint64_t kFirstChunk = uint64_t(1) << kFirstChunkBits;
    static constexpr int32_t kMaxSize = INT32_MAX;
    static constexpr int kChunkCount = 32 - kFirstChunkBits;

    struct Position {
        size_t chunk;
        size_t offset;
    };

    // Shifting the index by one first chunk makes each chunk start at a power of two.
    static Position PositionOf(int32_t index)
    {
        uint64_t shifted = uint64_t(index) + kFirstChunk;
        int chunk = std::bit_width(shifted) - 1 - kFirstChunkBits;
        return {size_t(chunk), size_t(shifted - (kFirstChunk << chunk))};
    }

    std::atomic<std::atomic<T*>*> mChunks[kChunkCount] = {};
    std::atomic<int32_t> mSize{0};
};

} // namespace KS
