#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <thread>
#include <vector>

#include "core/Handle.h"
#include "core/Job.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

// Runs jobs to completion on a fixed set of worker threads, and runs
// main-thread jobs one step each per Update. Main-thread jobs are how
// results computed on workers reach engine state.
//
// AddJob, RunOnMainThread and AbortAllJobsFromPool may be called from any
// thread (workers included); Init, Shutdown, Update and ExecuteBlocking
// belong to the main thread. The two mutexes are never held together.
class JobManager : public Object {
public:
    // Starts the workers; when one cannot start, none run and Update does all the work.
    void Init() override;
    // Stops and joins the workers. Jobs still queued are released without running;
    // a worker finishes its current step and leaves its job unfinished.
    void Shutdown() override;

    // Marks the job active and not aborted and queues it for the workers.
    void AddJob(const Handle<Job>& job);
    // Queues the job for the main thread; its first step runs in a later Update.
    void RunOnMainThread(const Handle<Job>& job);
    // Runs the job to completion on the calling thread, without queues or locks.
    void ExecuteBlocking(const Handle<Job>& job);
    // Once per root frame: one step for every main-thread job, and for every
    // queued job too when there are no workers.
    void Update();
    // Aborts the jobs of the pool still waiting for a worker; running jobs go on.
    void AbortAllJobsFromPool(int32_t pool);

    bool AreThreadsRunning() const { return mThreadsRunning; }
    int32_t GetThreadCount() const { return int32_t(mThreads.size()); }

    // Half the hardware threads when that half is at least 5, otherwise 4. The
    // floor of 4 also covers a machine that reports 0, so this is never 0.
    static int32_t ThreadCountFor(uint32_t hardwareThreads);

protected:
    // Starts worker `index` in ThreadLoop; false when the thread could not be started.
    virtual bool StartWorker(size_t index);

private:
    // Blocks until a job is queued; null once the stop flag is set.
    Handle<Job> GetNextJob();
    void ThreadLoop();
    void StopWorkers();
    // Without workers: one step of every queued job, here on the main thread.
    void StepWorkerQueue();
    static void ExecuteJobsOnMainThread(std::list<Handle<Job>>& jobs);

    std::list<Handle<Job>> mQueue;  // first in first out; guarded by mQueueMutex
    bool mThreadsRunning = false;   // read and written by the main thread only
    ObjectMutex mQueueMutex;
    ObjectMutex mInboxMutex;
    std::atomic<bool> mStop{false};  // set under mQueueMutex so no worker misses the wake-up
    std::condition_variable_any mWorkCondition;
    std::vector<std::thread> mThreads;  // empty while no workers run
    std::list<Handle<Job>> mRunList;    // main thread only
    std::list<Handle<Job>> mInbox;      // guarded by mInboxMutex
};

} // namespace KS
