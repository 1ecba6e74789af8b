#include "core/Handle.h"

namespace KS {

Handle<Object> ResolveUniqueID(uint64_t uniqueID)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    int32_t slot = ObjectTracker::SlotOf(uniqueID);
    int32_t pool = ObjectTracker::PoolOf(uniqueID);
    Object* object = nullptr;
    {
        ScopedObjectMutex lock(tracker->GetMutex());
        if (tracker->IsValidLocked(slot, pool)) {
            object = tracker->GetObjectLocked(slot, pool);
        }
    }
    return Handle<Object>(object);
}

} // namespace KS
