#include "core/Handle.h"

namespace KS {

Handle<Object> ResolveUniqueID(uint64_t uniqueID)
{
    Object* object = ObjectTracker::GetInstance()->AcquireObject(uniqueID);
    Handle<Object> handle(object);
    if (object != nullptr) {
        object->ReleaseReference();  // the handle holds its own now
    }
    return handle;
}

} // namespace KS
