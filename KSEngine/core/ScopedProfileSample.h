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
    // With the debug manager the caller holds already: a loop of samples looks it up once.
    ScopedProfileSample(const char* name, const Handle<DebugManager>& debug);
    ~ScopedProfileSample();
    ScopedProfileSample(const ScopedProfileSample&) = delete;
    ScopedProfileSample& operator=(const ScopedProfileSample&) = delete;

private:
    Handle<DebugManager> mDebug;
};

} // namespace KS
