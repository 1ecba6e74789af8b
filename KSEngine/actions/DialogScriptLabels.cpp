/*
 * A hash table with linear probing: a label's hash picks its first slot, and the probe walks on to
 * a match or a free slot. Set grows the table before it probes, so a free slot remains and the
 * walk ends.
 */
#include "actions/DialogScriptLabels.h"

#include "core/SeededHash.h"

namespace KS {

namespace {

constexpr size_t kFirstSlots = 16;

} // namespace

uint32_t DialogScriptLabels::HashOf(std::string_view label)
{
    return uint32_t(SeededHash::Of(label));
}

size_t DialogScriptLabels::SlotOf(std::string_view label, uint32_t hash) const
{
    const size_t mask = mSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = mSlots[at];
        if (slot.block < 0 || (slot.hash == hash && slot.length == label.size() &&
                               std::string_view(mKeys).substr(slot.key, slot.length) == label)) {
            return at;
        }
    }
}

void DialogScriptLabels::Reserve(size_t count)
{
    size_t slots = kFirstSlots;
    // Stops at three quarters full: 13 labels give 48 < 52 at 16 slots, so 32 are used.
    while (slots * 3 < count * 4) {
        slots *= 2;
    }
    if (slots > mSlots.size()) {
        Rehash(slots);
    }
}

void DialogScriptLabels::Rehash(size_t slots)
{
    std::vector<Slot> old = std::move(mSlots);
    mSlots.assign(slots, Slot());
    const size_t mask = mSlots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.block < 0) {
            continue;
        }
        // The labels are already distinct, so the stored hash and the first free slot are enough;
        // no key is compared.
        size_t at = slot.hash & mask;
        while (mSlots[at].block >= 0) {
            at = (at + 1) & mask;
        }
        mSlots[at] = slot;
    }
}

void DialogScriptLabels::Set(std::string_view label, int32_t block)
{
    Set(label, HashOf(label), block);
}

void DialogScriptLabels::Prefetch(uint32_t hash) const
{
    if (!mSlots.empty()) {
        __builtin_prefetch(&mSlots[hash & (mSlots.size() - 1)], 1);
    }
}

void DialogScriptLabels::Set(std::string_view label, uint32_t hash, int32_t block)
{
    // Counts the label as new, so with 12 of 16 slots taken even a repeated label doubles the
    // table.
    if ((mCount + 1) * 4 > mSlots.size() * 3) {
        Rehash(mSlots.empty() ? kFirstSlots : mSlots.size() * 2);
    }
    Slot& slot = mSlots[SlotOf(label, hash)];
    if (slot.block < 0) {
        slot = {hash, block, uint32_t(mKeys.size()), uint32_t(label.size())};
        mKeys.append(label);
        ++mCount;
    }
    // Must not be negative, or the slot would read as free.
    slot.block = block;
}

int32_t DialogScriptLabels::Find(std::string_view label) const
{
    // A miss ends on a free slot, whose block is -1.
    return mSlots.empty() ? -1 : mSlots[SlotOf(label, HashOf(label))].block;
}

} // namespace KS
