#include "core/ScopedProfileSample.h"

#include "core/DebugManager.h"

namespace KS {

ScopedProfileSample::ScopedProfileSample(const char* name, int32_t pool) : mDebug(DebugManager::FindForPool(pool))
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
