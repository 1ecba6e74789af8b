#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>

#include "core/Handle.h"
#include "core/Job.h"
#include "core/ObjectMutex.h"

namespace KS {

// The workers' queue of jobs, first in first out, with what wakes and stops
// them. The manager and each of its workers share one queue, so a worker never
// needs its manager: the manager may go on any thread, one of its own workers
// included, and that worker still finds its stop flag.
class JobQueue {
public:
    // Appends the job and wakes one waiting worker.
    void Push(const Handle<Job>& job);
    // Blocks until a job is queued; null once stopped.
    Handle<Job> GetNextJob();
    // Wakes every waiting worker for good; queued jobs stay queued.
    void Stop();
    bool Stopped() const { return mStop.load(); }

    // Empties the queue; the caller releases the jobs outside the mutex.
    std::list<Handle<Job>> TakeAll();
    // Puts jobs back in front of anything queued meanwhile.
    void PutBackInFront(std::list<Handle<Job>>& jobs);
    void AbortAllJobsFromPool(int32_t pool);

private:
    ObjectMutex mMutex;
    std::condition_variable_any mCondition;
    std::list<Handle<Job>> mJobs;    // guarded by mMutex
    std::atomic<bool> mStop{false};  // set under mMutex so no worker misses the wake-up
};

} // namespace KS
