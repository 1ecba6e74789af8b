#pragma once

#include <cstdint>

namespace KS {

// Times a block as a profiler sample on the debug manager of the root in pool.
// Keeps only the pool, so a root that goes away in between is simply skipped;
// a root without a debug manager is never profiled.
class ScopedProfileSample {
public:
    // name must outlive the profiler ring (a literal or a processor's name).
    ScopedProfileSample(const char* name, int32_t pool);
    ~ScopedProfileSample();
    ScopedProfileSample(const ScopedProfileSample&) = delete;
    ScopedProfileSample& operator=(const ScopedProfileSample&) = delete;

private:
    int32_t mPool;
};

} // namespace KS
