#pragma once

#include <utility>

#include "core/Handle.h"
#include "core/ObjectMutex.h"

namespace KS {

// A handle field that one thread may replace while another reads it, such as
// an asset's content built on a loader thread and asked for on the main thread.
template <typename T>
class GuardedHandle {
public:
    Handle<T> Get() const
    {
        ScopedObjectMutex lock(mMutex);
        return mHandle;
    }
    bool Valid() const
    {
        ScopedObjectMutex lock(mMutex);
        return mHandle.Valid();
    }
    // The replaced object is released after the unlock: it may be the last reference.
    void Set(const Handle<T>& value)
    {
        Handle<T> previous;
        ScopedObjectMutex lock(mMutex);
        previous = std::move(mHandle);
        mHandle = value;
    }

private:
    Handle<T> mHandle;
    mutable ObjectMutex mMutex;
};

} // namespace KS
