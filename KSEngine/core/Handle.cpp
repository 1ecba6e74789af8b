/*
 * Logs the use of invalid handles and turns raw ids into strong handles.
 */
#include "core/Handle.h"

#include "core/Log.h"

namespace KS {

bool HandleBase::ValidOrLog(const char* operation, const char* what, std::source_location where) const
{
    if (Valid()) {
        return true;
    }
    LogError("%s: %s %llu is not valid", where.file_name(), int(where.line()), operation, what,
             (unsigned long long)mUniqueID);
    return false;
}

Handle<Object> ResolveUniqueID(uint64_t uniqueID)
{
    Object* object = ObjectTracker::GetInstance()->AcquireObject(uniqueID);
    // The handle takes its reference before the acquired one is dropped, so the count cannot reach
    // 0 in between.
    Handle<Object> handle(object);
    if (object != nullptr) {
        object->ReleaseReference();  // the handle holds its own now
    }
    return handle;
}

} // namespace KS
