#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

// Process-wide table of object slots, one vector per pool. Slots are never
// reused, so a stale unique id can never alias a newer object.
class ObjectTracker {
public:
    static ObjectTracker* GetInstance();

    int32_t CreatePool();
    int32_t GetPoolCount();
    void AddObject(Object* object, int32_t pool);
    void DestroyObject(int32_t slot, int32_t pool);

    bool IsValid(uint64_t uniqueID);
    bool IsValid(int32_t slot, int32_t pool);
    // The caller holds GetMutex().
    bool IsValidLocked(int32_t slot, int32_t pool) const;
    // The caller holds GetMutex() and has checked IsValidLocked.
    Object* GetObjectLocked(int32_t slot, int32_t pool) const { return mPools[size_t(pool)][size_t(slot)]; }

    template <typename T>
    bool ValidateType(uint64_t uniqueID)
    {
        ScopedObjectMutex lock(mMutex);
        int32_t slot = SlotOf(uniqueID);
        int32_t pool = PoolOf(uniqueID);
        if (!IsValidLocked(slot, pool)) {
            return false;
        }
        Object* object = GetObjectLocked(slot, pool);
        return typeid(*object) == typeid(T);
    }

    // Construct, add, Init; the caller wraps the result in a handle at once.
    template <typename T>
    T* CreateObject(int32_t pool)
    {
        T* object = new T();
        AddObject(object, pool);
        object->Init();
        return object;
    }

    ObjectMutex& GetMutex() { return mMutex; }

    static int32_t SlotOf(uint64_t uniqueID) { return int32_t(uint32_t(uniqueID & 0xFFFFFFFFu)); }
    static int32_t PoolOf(uint64_t uniqueID) { return int32_t(uint32_t(uniqueID >> 32)); }

private:
    ObjectTracker();

    std::vector<std::vector<Object*>> mPools;  // a null entry is a destroyed object
    ObjectMutex mMutex;
};

} // namespace KS
