#include "core/Object.h"

#include "core/ObjectTracker.h"

namespace KS {

void Object::ReleaseReference()
{
    // Read before the decrement: once the count is 0, an id resolution may
    // revive the object and its own release may delete it at once.
    int32_t slot = mSlot;
    int32_t pool = mPool;
    // acq_rel so that every write made through other handles is visible to Shutdown.
    if (mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ObjectTracker::GetInstance()->DestroyObject(slot, pool);
    }
}

} // namespace KS
