#include "core/ObjectTracker.h"

#include <vector>

namespace KS {

namespace {

// Nested last releases deeper than this on one thread are freed in a loop, not on the stack.
constexpr int32_t kMaxDestroyDepth = 128;

// Shuts the object down and gives its memory back.
void FreeObject(Object* object)
{
    // Outside the mutex: Shutdown may release handles and create objects.
    object->Shutdown();
    if (object->IsPooled()) {
        // The most derived object's start: the block's, whatever the base's offset.
        void* block = dynamic_cast<void*>(object);
        object->~Object();
        BlockPool::Free(block);
    } else {
        delete object;
    }
}

} // namespace

ObjectTracker::ObjectTracker()
{
    mPools.Append(new Pool());
}

int32_t ObjectTracker::CreatePool()
{
    ScopedObjectMutex lock(mMutex);
    Pool* pool = new Pool();
    int32_t index = mPools.Append(pool);
    if (index < 0) {
        delete pool;
    }
    return index;
}

int32_t ObjectTracker::GetPoolCount()
{
    return mPools.GetSize();
}

void ObjectTracker::AddObject(Object* object, int32_t pool)
{
    ScopedObjectMutex lock(mMutex);
    Pool* slots = mPools.Load(pool);
    if (slots == nullptr) {
        return;  // an object in no pool stays untracked
    }
    int32_t slot = slots->Append(object);
    if (slot >= 0) {
        object->SetAllocID(slot, pool);
    }
}

// Last release against resolving an id: Object::ReleaseReference calls this
// once the count reaches 0, but AcquireObject may add a reference under the
// mutex until the slot is cleared. So the count is read again under the mutex:
// only a releaser that still finds 0 clears the slot and deletes; otherwise the
// resolver's handle now owns the object and its last release comes back here.
// Copies never take part: a handle being copied holds a reference itself.
void ObjectTracker::DestroyObject(int32_t slot, int32_t pool)
{
    Object* object = nullptr;
    {
        ScopedObjectMutex lock(mMutex);
        object = LookUp(slot, pool);
        if (object == nullptr || object->GetReferenceCount() != 0) {
            return;
        }
        mPools.Load(pool)->Store(slot, nullptr);
        mDestructions.fetch_add(1, std::memory_order_acq_rel);
    }
    // A chain of objects each holding the last handle of the next (sequences
    // nested in actions, a hundred thousand deep) would free itself one stack
    // level per link. Past a bounded depth the thread defers the rest and
    // frees it in a loop at the outermost level; shallow releases keep their
    // order.
    // The list is made only when a chain is that deep, and gone once drained:
    // releases during static destruction never meet a destroyed one.
    thread_local int32_t depth = 0;
    thread_local std::vector<Object*>* deferred = nullptr;
    if (depth >= kMaxDestroyDepth) {
        if (deferred == nullptr) {
            deferred = new std::vector<Object*>();
        }
        deferred->push_back(object);
        return;
    }
    ++depth;
    FreeObject(object);
    if (depth == 1 && deferred != nullptr) {
        while (!deferred->empty()) {
            Object* next = deferred->back();
            deferred->pop_back();
            FreeObject(next);
        }
        delete deferred;
        deferred = nullptr;
    }
    --depth;
}


Object* ObjectTracker::AcquireObject(uint64_t uniqueID)
{
    ScopedObjectMutex lock(mMutex);
    Object* object = LookUp(SlotOf(uniqueID), PoolOf(uniqueID));
    if (object != nullptr) {
        object->AddReference();
    }
    return object;
}

} // namespace KS
