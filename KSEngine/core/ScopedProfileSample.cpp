#include "core/ScopedProfileSample.h"

#include "core/DebugManager.h"

namespace KS {

ScopedProfileSample::ScopedProfileSample(const char* name, int32_t pool) : mPool(pool)
{
    Handle<DebugManager> debug = DebugManager::FindForPool(mPool);
    if (debug.Valid()) {
        debug->PushSample(name);
    }
}

ScopedProfileSample::~ScopedProfileSample()
{
    Handle<DebugManager> debug = DebugManager::FindForPool(mPool);
    if (debug.Valid()) {
        debug->PopSample();
    }
}

} // namespace KS
