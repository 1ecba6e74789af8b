#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KS {

// A set of object unique ids in one open-addressed array: insert, erase and
// lookup in constant time without a block per entry, so a selection of
// 100,000 objects is asked per row at no cost. kNullObjectID is never held.
class UniqueIDSet {
public:
    // False when the id was held already (or is kNullObjectID).
    bool Insert(uint64_t id);
    // False when the id was not held.
    bool Erase(uint64_t id);
    bool Contains(uint64_t id) const;
    // Asks for the line an Insert, Erase or Contains of the id reads first.
    void Prefetch(uint64_t id) const;
    size_t Size() const { return mCount; }
    // Empties the set; the table is kept for the next fill.
    void Clear();
    // Room for count ids without growing.
    void Reserve(size_t count);

private:
    size_t Home(uint64_t id) const;
    void Grow(size_t capacity);

    std::vector<uint64_t> mSlots; // a power of two long, or empty; kNullObjectID marks a free slot
    size_t mCount = 0;
};

} // namespace KS
