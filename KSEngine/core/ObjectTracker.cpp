#include "core/ObjectTracker.h"

namespace KS {

ObjectTracker* ObjectTracker::GetInstance()
{
    // Never destroyed: objects may be released during static destruction.
    static ObjectTracker* sInstance = new ObjectTracker();
    return sInstance;
}

ObjectTracker::ObjectTracker()
{
    mPools.emplace_back();
}

int32_t ObjectTracker::CreatePool()
{
    ScopedObjectMutex lock(mMutex);
    mPools.emplace_back();
    return int32_t(mPools.size() - 1);
}

int32_t ObjectTracker::GetPoolCount()
{
    ScopedObjectMutex lock(mMutex);
    return int32_t(mPools.size());
}

void ObjectTracker::AddObject(Object* object, int32_t pool)
{
    ScopedObjectMutex lock(mMutex);
    if (pool < 0 || size_t(pool) >= mPools.size()) {
        return;  // an object in no pool stays untracked
    }
    std::vector<Object*>& slots = mPools[size_t(pool)];
    slots.push_back(object);
    object->SetAllocID(int32_t(slots.size() - 1), pool);
}

void ObjectTracker::DestroyObject(int32_t slot, int32_t pool)
{
    Object* object = nullptr;
    {
        ScopedObjectMutex lock(mMutex);
        if (!IsValidLocked(slot, pool)) {
            return;
        }
        object = mPools[size_t(pool)][size_t(slot)];
        mPools[size_t(pool)][size_t(slot)] = nullptr;
    }
    // Outside the mutex: Shutdown may release handles and create objects.
    object->Shutdown();
    delete object;
}

bool ObjectTracker::IsValid(uint64_t uniqueID)
{
    return IsValid(SlotOf(uniqueID), PoolOf(uniqueID));
}

bool ObjectTracker::IsValid(int32_t slot, int32_t pool)
{
    ScopedObjectMutex lock(mMutex);
    return IsValidLocked(slot, pool);
}

bool ObjectTracker::IsValidLocked(int32_t slot, int32_t pool) const
{
    if (slot < 0 || pool < 0 || size_t(pool) >= mPools.size()) {
        return false;
    }
    const std::vector<Object*>& slots = mPools[size_t(pool)];
    return size_t(slot) < slots.size() && slots[size_t(slot)] != nullptr;
}

} // namespace KS
