#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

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
    // Blocks until a job is queued; null once stopped. The job counts as held
    // by the calling worker until it hands it back to Release.
    Handle<Job> GetNextJob();
    // A worker's end of a job taken from GetNextJob: drops the worker's hold
    // (outside the mutex) before the job stops counting as held, so a drain
    // never returns while a worker may still release what the pool owns.
    void Release(Handle<Job>& job);
    // Counts a job handed to the main thread, as Release counts one a worker is done with.
    void NoteProgress();
    // How many jobs were released or handed to the main thread so far.
    uint64_t ProgressCount();
    // Blocks until the progress count differs from seen, or for bound at most.
    void WaitForProgressAfter(uint64_t seen, std::chrono::milliseconds bound);
    // Wakes every waiting worker for good; queued jobs stay queued.
    void Stop();
    bool Stopped() const { return mStop.load(); }

    // Empties the queue; the caller releases the jobs outside the mutex.
    std::list<Handle<Job>> TakeAll();
    // Puts jobs back in front of anything queued meanwhile.
    void PutBackInFront(std::list<Handle<Job>>& jobs);
    void AbortAllJobsFromPool(int32_t pool);
    // Aborts the pool's queued and held jobs and waits until no worker holds
    // one of them; the queued ones are handed to the caller to release.
    std::list<Handle<Job>> DrainPool(int32_t pool);

private:
    ObjectMutex mMutex;
    std::condition_variable_any mCondition;
    std::list<Handle<Job>> mJobs;    // guarded by mMutex
    std::atomic<bool> mStop{false};  // set under mMutex so no worker misses the wake-up
    std::condition_variable_any mReleased;           // a held job was released
    std::vector<Job*> mHeld;                         // jobs workers are running; valid while listed, guarded by mMutex
    std::unordered_map<int32_t, int32_t> mHeldCount; // by pool: taken and not yet released, guarded by mMutex
    uint64_t mProgress = 0;                          // guarded by mMutex
};

} // namespace KS
