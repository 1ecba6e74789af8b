#pragma once

#include <atomic>
#include <cstdint>

namespace KS {

// The null unique id: all 64 bits set.
constexpr uint64_t kNullObjectID = ~uint64_t(0);

// Base of every engine object. The constructor only zeroes; Init gives
// defaults and Shutdown releases owned objects before deletion.
class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}

    void AddReference() { mReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that brings the count to 0 destroys the object through the tracker.
    void ReleaseReference();

    // Called only by ObjectTracker::AddObject.
    void SetAllocID(int32_t slot, int32_t pool)
    {
        mSlot = slot;
        mPool = pool;
    }

    // (pool << 32) | slot sign-extended, so an untracked object (slot -1) has the null id.
    uint64_t GetUniqueID() const
    {
        return (uint64_t(uint32_t(mPool)) << 32) | uint64_t(int64_t(mSlot));
    }

    int32_t GetSlot() const { return mSlot; }
    int32_t GetPool() const { return mPool; }
    // Called only by ObjectTracker::CreateObject: the object lives in its type's block pool.
    void SetPooled() { mPooled = 1; }
    bool IsPooled() const { return mPooled != 0; }
    // Acquire: a destroyer that reads 0 here sees every write made before the releases.
    int32_t GetReferenceCount() const { return mReferenceCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> mReferenceCount{0};
    int32_t mSlot = -1;  // -1 while not tracked
    int32_t mPool = 0;
    uint8_t mPooled = 0;  // 1: freed into a BlockPool, not deleted
};

} // namespace KS
