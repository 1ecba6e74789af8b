#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "core/BlockPool.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"
#include "core/SlotTable.h"

namespace KS {

// Process-wide table of object slots, one slot table per pool. Slots are never
// reused, so a stale unique id can never alias a newer object.
//
// Validity tests read the tables with atomics and no lock: pools and slot
// chunks are never freed or moved, so a reader can never touch freed memory
// whatever it races with. The mutex serialises the writers (CreatePool,
// AddObject, the slot clearing of DestroyObject) and every reader that looks
// at the object itself rather than at its slot (ValidateType, resolving ids).
class ObjectTracker {
public:
    // Inline, as every handle test starts here. Never destroyed: objects may
    // be released during static destruction.
    static ObjectTracker* GetInstance()
    {
        static ObjectTracker* sInstance = new ObjectTracker();
        return sInstance;
    }

    int32_t CreatePool();
    int32_t GetPoolCount();
    void AddObject(Object* object, int32_t pool);
    void DestroyObject(int32_t slot, int32_t pool);

    bool IsValid(uint64_t uniqueID) const { return IsValid(SlotOf(uniqueID), PoolOf(uniqueID)); }
    bool IsValid(int32_t slot, int32_t pool) const { return LookUp(slot, pool) != nullptr; }
    // Asks for the line a validity test of the id reads, ahead of the test.
    void PrefetchSlot(uint64_t uniqueID) const
    {
        if (const Pool* slots = mPools.Load(PoolOf(uniqueID))) {
            slots->Prefetch(SlotOf(uniqueID));
        }
    }
    // The caller holds GetMutex().
    bool IsValidLocked(int32_t slot, int32_t pool) const { return IsValid(slot, pool); }
    // The caller holds GetMutex() and has checked IsValidLocked.
    Object* GetObjectLocked(int32_t slot, int32_t pool) const { return LookUp(slot, pool); }

    // The object of a live id with one reference taken for the caller, or
    // null; the caller hands the reference to a handle or releases it.
    Object* AcquireObject(uint64_t uniqueID);

    template <typename T>
    bool ValidateType(uint64_t uniqueID)
    {
        ScopedObjectMutex lock(mMutex);
        Object* object = LookUp(SlotOf(uniqueID), PoolOf(uniqueID));
        return object != nullptr && typeid(*object) == typeid(T);
    }

    // Construct, add, Init; the caller wraps the result in a handle at once.
    // Objects of one type come from one block pool, in the order made.
    template <typename T>
    T* CreateObject(int32_t pool)
    {
        T* object = BlockPool::Make<T>();
        if constexpr (BlockPool::kPooled<T>) {
            object->SetPooled();
        }
        AddObject(object, pool);
        object->Init();
        return object;
    }

    ObjectMutex& GetMutex() { return mMutex; }
    // Grows whenever an object is destroyed: a pointer kept while it stands
    // still points at a live object.
    uint64_t GetDestructions() const { return mDestructions.load(std::memory_order_acquire); }

    static int32_t SlotOf(uint64_t uniqueID) { return int32_t(uint32_t(uniqueID & 0xFFFFFFFFu)); }
    static int32_t PoolOf(uint64_t uniqueID) { return int32_t(uint32_t(uniqueID >> 32)); }

private:
    using Pool = SlotTable<Object>;  // a null entry is a destroyed object

    ObjectTracker();

    Object* LookUp(int32_t slot, int32_t pool) const
    {
        const Pool* slots = mPools.Load(pool);
        return slots != nullptr ? slots->Load(slot) : nullptr;
    }

    SlotTable<Pool> mPools;  // pools are never freed: readers hold no lock
    ObjectMutex mMutex;
    std::atomic<uint64_t> mDestructions{0};
};

} // namespace KS
