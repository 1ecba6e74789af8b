/*
 * Opens a profiler sample when built and closes it when destroyed, so samples nest as scopes do;
 * each end first checks that the handle is valid.
 */
#include "core/ScopedProfileSample.h"

#include "core/DebugManager.h"

namespace KS {

ScopedProfileSample::ScopedProfileSample(const char* name, int32_t pool)
    : ScopedProfileSample(name, DebugManager::FindForPool(pool))
{
}

ScopedProfileSample::ScopedProfileSample(const char* name, const Handle<DebugManager>& debug) : mDebug(debug)
{
    if (mDebug.Valid()) {
        mDebug->PushSample(name);
    }
}

ScopedProfileSample::~ScopedProfileSample()
{
    if (mDebug.Valid()) {
        mDebug->PopSample();
    }
}

} // namespace KS
