#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class DebugManager;

// Times a block as a profiler sample on the debug manager of the root in pool.
// Keeps the debug manager it found at the start, so the end needs no second
// lookup, and one destroyed in between (its root gone) is simply skipped;
// a root without a debug manager is never profiled.
class ScopedProfileSample {
public:
    // name must outlive the profiler ring (a literal or a processor's name).
    ScopedProfileSample(const char* name, int32_t pool);
    ~ScopedProfileSample();
    ScopedProfileSample(const ScopedProfileSample&) = delete;
    ScopedProfileSample& operator=(const ScopedProfileSample&) = delete;

private:
    Handle<DebugManager> mDebug;
};

} // namespace KS
