#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KS {

// A dialog script's labels and their blocks, in one flat table with the label
// bytes in one shared string: a script of thousands of labels is a few
// allocations, and a lookup reads a slot or two instead of walking nodes
// spread over the heap. Labels compare byte by byte.
class DialogScriptLabels {
public:
    // Room for this many labels without growing.
    void Reserve(size_t count);
    // Points the label at the block; a later block with the label wins.
    void Set(std::string_view label, int32_t block);
    // Set for a label of that hash (HashOf).
    void Set(std::string_view label, uint32_t hash, int32_t block);
    static uint32_t HashOf(std::string_view label);
    // Starts bringing in the slot a label of that hash goes to: a Set some
    // work later need not wait on a table larger than the caches.
    void Prefetch(uint32_t hash) const;
    // The label's block; -1 when no block has it.
    int32_t Find(std::string_view label) const;
    // Labels held, each counted once.
    size_t size() const { return mCount; }

private:
    struct Slot {
        uint32_t hash = 0;
        int32_t block = -1;  // -1: the slot is free
        uint32_t key = 0;    // offset of the label in mKeys
        uint32_t length = 0;
    };

    // The slot holding the label, or the free slot where it would go.
    size_t SlotOf(std::string_view label, uint32_t hash) const;
    void Rehash(size_t slots);

    std::vector<Slot> mSlots;  // a power of two in size, at most three quarters full
    std::string mKeys;
    size_t mCount = 0;
};

} // namespace KS
