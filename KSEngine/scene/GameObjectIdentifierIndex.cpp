/*
 * Maps persistent identifiers to object pointers in a hash table probed one slot at a time,
 * wrapping at the end. Add and Remove edit it only while its change count matches the global one;
 * once they differ, the contents stay untouched until FindPointer rebuilds them from the scene's
 * set. A probe ends at a slot that was never used, so MakeRoom must leave some of those before
 * each insertion.
 */
#include "scene/GameObjectIdentifierIndex.h"

#include <algorithm>
#include <bit>

#include "scene/GameObject.h"

namespace KS {

GameObjectIdentifierIndex::GameObjectIdentifierIndex() : mChangeCount(GameObject::GetIdentifierChangeCount()) {}

bool GameObjectIdentifierIndex::IsCurrent() const
{
    return mChangeCount == GameObject::GetIdentifierChangeCount();
}

// The table must not be empty here. The mask replaces a modulo because the length is a power of
// two, and the shift drops the product's low bits, which depend only on the identifier's low bits.
size_t GameObjectIdentifierIndex::FirstSlot(uint64_t identifier) const
{
    // Identifiers may count up: the multiply spreads neighbours over the table.
    return size_t((identifier * 0x9E3779B97F4A7C15ull) >> 20) & (mSlots.size() - 1);
}

void GameObjectIdentifierIndex::Reserve(size_t count)
{
    MakeRoom(count);
}

// Removed slots count as used because probes run through them too. With 16 slots and none removed,
// 13 entries stay (104 < 112), while 14 (112) move to bit_ceil(17) = 32.
void GameObjectIdentifierIndex::MakeRoom(size_t entries)
{
    // Up to seven eighths full: a load reserves its objects' room once, and
    // finding a parent by identifier is rare next to holding every object.
    if ((entries + mRemoved) * 8 < mSlots.size() * 7) {
        return;
    }
    std::vector<Slot> old;
    old.swap(mSlots);
    mSlots.assign(std::bit_ceil(std::max<size_t>(16, entries * 8 / 7 + 1)), Slot{});
    mCount = 0;
    mRemoved = 0;
    for (const Slot& slot : old) {
        if (slot.object != nullptr) {
            Insert(slot.identifier, slot.object);
        }
    }
}

void GameObjectIdentifierIndex::Insert(uint64_t identifier, GameObject* object)
{
    MakeRoom(mCount + 1);
    for (size_t at = FirstSlot(identifier);; at = (at + 1) & (mSlots.size() - 1)) {
        Slot& slot = mSlots[at];
        if (slot.object == nullptr) {
            mRemoved -= slot.identifier == kRemoved ? 1 : 0;
            slot = {identifier, object};
            ++mCount;
            return;
        }
    }
}

void GameObjectIdentifierIndex::Add(const Handle<GameObject>& object)
{
    // A stale index is rebuilt whole at the next lookup anyway.
    if (IsCurrent()) {
        Insert(object->GetIdentifier(), object.Get());
    }
}

void GameObjectIdentifierIndex::Remove(const Handle<GameObject>& object)
{
    if (!IsCurrent() || mSlots.empty()) {
        return;
    }
    const uint64_t identifier = object->GetIdentifier();
    for (size_t at = FirstSlot(identifier);; at = (at + 1) & (mSlots.size() - 1)) {
        Slot& slot = mSlots[at];
        if (slot.object == nullptr && slot.identifier != kRemoved) {
            return;
        }
        if (slot.object == object.Get() && slot.identifier == identifier) {
            // Marked rather than emptied: a never-used slot here would cut off entries that were
            // placed further along the same probe run.
            slot = {kRemoved, nullptr};
            --mCount;
            ++mRemoved;
            return;
        }
    }
}

Handle<GameObject> GameObjectIdentifierIndex::Find(uint64_t identifier, const ObjectSet& objects)
{
    return Handle<GameObject>(FindPointer(identifier, objects));
}

GameObject* GameObjectIdentifierIndex::FindPointer(uint64_t identifier, const ObjectSet& objects)
{
    if (!IsCurrent()) {
        Rebuild(objects);
    }
    if (mSlots.empty()) {
        return nullptr;
    }
    GameObject* earliest = nullptr;
    for (size_t at = FirstSlot(identifier);; at = (at + 1) & (mSlots.size() - 1)) {
        const Slot& slot = mSlots[at];
        if (slot.object == nullptr && slot.identifier != kRemoved) {
            break;
        }
        // Duplicates each keep a slot, so the probe goes on after a match.
        if (slot.object != nullptr && slot.identifier == identifier &&
            (earliest == nullptr || slot.object->GetUniqueID() < earliest->GetUniqueID())) {
            earliest = slot.object;
        }
    }
    return earliest;
}

void GameObjectIdentifierIndex::Rebuild(const ObjectSet& objects)
{
    // Cleared first so that MakeRoom carries nothing over: a stale table may still point at
    // objects that have left the scene.
    mSlots.clear();
    mCount = 0;
    mRemoved = 0;
    MakeRoom(objects.size());
    for (const Handle<GameObject>& object : objects) {
        Insert(object->GetIdentifier(), object.Get());
    }
    mChangeCount = GameObject::GetIdentifierChangeCount();
}

} // namespace KS
