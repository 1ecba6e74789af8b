#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "core/Handle.h"
#include "core/Job.h"
#include "core/JobQueue.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

// Runs jobs to completion on a fixed set of worker threads, and runs
// main-thread jobs one step each per Update. Main-thread jobs are how
// results computed on workers reach engine state.
//
// AddJob, RunOnMainThread and AbortAllJobsFromPool may be called from any
// thread (workers included); Init, Update and ExecuteBlocking belong to the
// main thread. Shutdown runs wherever the last handle goes, a worker included:
// that worker is left to end on its own, since no thread can join itself.
// The two mutexes are never held together.
class JobManager : public Object {
public:
    // Starts the workers; when one cannot start, none run and Update does all the work.
    void Init() override;
    // Stops and joins the workers. Jobs still queued are released without running;
    // a worker finishes its current step and leaves its job unfinished. Called
    // again, or on a manager without workers, it only releases what is queued.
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
    // Before a pool's root goes: aborts the pool's queued and running jobs,
    // waits until no worker holds one, and releases the queued ones here, so
    // nothing the pool owns is released on a worker after its root has gone.
    // Main thread only; never from inside a job's step.
    void DrainPool(int32_t pool);

    bool AreThreadsRunning() const { return mThreadsRunning; }
    // How many jobs the workers have finished with or handed to the main thread so far.
    uint64_t GetProgressCount() const { return mQueue->ProgressCount(); }
    // Main thread: blocks until the progress count differs from seen, or for
    // bound at most; at once without workers or with main-thread jobs to
    // step, which Update does. A wait for results, woken as they come.
    void WaitForProgress(uint64_t seen, std::chrono::milliseconds bound);
    int32_t GetThreadCount() const { return int32_t(mThreads.size()); }

    // Half the hardware threads when that half is at least 5, otherwise 4. The
    // floor of 4 also covers a machine that reports 0, so this is never 0.
    static int32_t ThreadCountFor(uint32_t hardwareThreads);

protected:
    // Starts worker `index` in ThreadLoop; false when the thread could not be started.
    virtual bool StartWorker(size_t index);

private:
    // Holds only the queue, never the manager.
    static void ThreadLoop(std::shared_ptr<JobQueue> queue);
    void StopWorkers();
    // Without workers: one step of every queued job, here on the main thread.
    void StepWorkerQueue();
    static void ExecuteJobsOnMainThread(std::list<Handle<Job>>& jobs);

    std::shared_ptr<JobQueue> mQueue = std::make_shared<JobQueue>();  // shared with the workers
    bool mThreadsRunning = false;  // the main thread's, and the last holder's in Shutdown
    ObjectMutex mInboxMutex;
    std::vector<std::thread> mThreads;  // empty while no workers run
    std::list<Handle<Job>> mRunList;    // main thread only
    std::list<Handle<Job>> mInbox;      // guarded by mInboxMutex
};

} // namespace KS
