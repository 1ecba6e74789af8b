#include "core/Object.h"

#include "core/ObjectTracker.h"

namespace KS {

void Object::ReleaseReference()
{
    // acq_rel so that every write made through other handles is visible to Shutdown.
    if (mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ObjectTracker::GetInstance()->DestroyObject(mSlot, mPool);
    }
}

} // namespace KS
