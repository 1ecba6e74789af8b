#pragma once

#include <atomic>

#include "core/Object.h"

namespace KS {

// Background work cut into small steps. The job manager calls
// ProcessSingleItem until Done; a job reports Done once it is aborted, which
// is how an abort takes effect (the manager never reads the flag itself).
class Job : public Object {
public:
    void Init() override;

    // One bounded step of the work.
    virtual void ProcessSingleItem() = 0;
    virtual bool Done() const = 0;
    // Fraction of the work done, 0 to 1, for progress displays.
    virtual float PrecentComplete() const = 0;

    bool IsAborted() const { return mAborted.load(std::memory_order_acquire); }
    void SetAborted(bool aborted) { mAborted.store(aborted, std::memory_order_release); }
    // True while the job is queued or running.
    bool IsActive() const { return mActive.load(std::memory_order_acquire); }
    void SetActive(bool active) { mActive.store(active, std::memory_order_release); }

    // Names the kind of job ("ASSET LOADER", ...); a static string, null until set.
    const char* GetName() const { return mName; }
    void SetName(const char* name) { mName = name; }

private:
    std::atomic<bool> mAborted{false};
    std::atomic<bool> mActive{false};
    const char* mName = nullptr;
};

} // namespace KS
