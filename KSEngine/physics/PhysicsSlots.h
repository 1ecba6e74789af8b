#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// The records behind one kind of physics id: a slot per record, reused after
// a free with its generation moved on. Ids count slots from 1, so 0 is never
// a slot. Main thread only, as the world is.
template <typename Record>
class PhysicsSlots {
public:
    // A new or reused slot holding record; returns its index1 and writes its generation.
    int32_t Allocate(const Record& record, uint16_t& generation)
    {
        int32_t slot;
        if (!mFree.empty()) {
            slot = mFree.back();
            mFree.pop_back();
        } else {
            slot = int32_t(mSlots.size());
            mSlots.push_back(Slot{});
        }
        mSlots[size_t(slot)].record = record;
        mSlots[size_t(slot)].used = true;
        generation = mSlots[size_t(slot)].generation;
        return slot + 1;
    }

    // The record of a live slot with that generation; null otherwise.
    Record* Find(int32_t index1, uint16_t generation)
    {
        Record* record = FindAny(index1);
        return record != nullptr && mSlots[size_t(index1 - 1)].generation == generation ? record : nullptr;
    }
    // The record of a live slot, whatever its generation; null for a free or unknown slot.
    Record* FindAny(int32_t index1)
    {
        if (index1 < 1 || size_t(index1) > mSlots.size() || !mSlots[size_t(index1 - 1)].used) {
            return nullptr;
        }
        return &mSlots[size_t(index1 - 1)].record;
    }

    // The generation of a live slot's record; call only after FindAny found it.
    uint16_t GenerationOf(int32_t index1) const { return mSlots[size_t(index1 - 1)].generation; }

    // Frees a live slot; nothing for a free or unknown one.
    void Free(int32_t index1)
    {
        if (FindAny(index1) == nullptr) {
            return;
        }
        Slot& slot = mSlots[size_t(index1 - 1)];
        slot.record = Record{};
        slot.used = false;
        ++slot.generation;
        mFree.push_back(index1 - 1);
    }

private:
    struct Slot {
        Record record{};
        uint16_t generation = 0;  // moves on at every free; wraps after 65536 reuses
        bool used = false;
    };

    std::vector<Slot> mSlots;
    std::vector<int32_t> mFree;  // slots to reuse, the last freed first
};

} // namespace KS
