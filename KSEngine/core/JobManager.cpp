#include "core/JobManager.h"

#include <system_error>
#include <utility>

#include "core/Log.h"

namespace KS {

int32_t JobManager::ThreadCountFor(uint32_t hardwareThreads)
{
    uint32_t half = hardwareThreads / 2;
    return half >= 5 ? int32_t(half) : 4;
}

void JobManager::Init()
{
    mThreadsRunning = false;
    mThreads.resize(size_t(ThreadCountFor(std::thread::hardware_concurrency())));
    mThreadsRunning = true;
    for (size_t index = 0; index < mThreads.size(); ++index) {
        if (!StartWorker(index)) {
            KS_ERROR("Worker %zu of %zu did not start; jobs run on the main thread", index, mThreads.size());
            StopWorkers();
            return;
        }
    }
}

bool JobManager::StartWorker(size_t index)
{
    // std::thread reports a failed start only by throwing; the manager then works without workers.
    try {
        mThreads[index] = std::thread(&JobManager::ThreadLoop, mQueue);
    } catch (const std::system_error& error) {
        KS_ERROR("Worker %zu could not start: %s", index, error.what());
        return false;
    }
    return true;
}

void JobManager::StopWorkers()
{
    mQueue->Stop();
    for (std::thread& thread : mThreads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            // The last handle went inside one of this manager's own steps: that
            // worker sees the stop flag in its share of the queue when the step returns.
            thread.detach();
        } else if (thread.joinable()) {
            thread.join();
        }
    }
    mThreads.clear();
    mThreadsRunning = false;
}

void JobManager::Shutdown()
{
    if (mThreadsRunning) {
        StopWorkers();
    }
    // Released outside the mutexes: a job's Shutdown may queue more work.
    std::list<Handle<Job>> queue = mQueue->TakeAll();
    std::list<Handle<Job>> inbox;
    {
        ScopedObjectMutex lock(mInboxMutex);
        inbox.swap(mInbox);
    }
    std::list<Handle<Job>> runList = std::move(mRunList);
    mRunList.clear();
}

void JobManager::AddJob(const Handle<Job>& job)
{
    if (!job.ValidOrLog("AddJob", "job")) {
        return;
    }
    job->SetAborted(false);
    job->SetActive(true);
    mQueue->Push(job);
}

void JobManager::RunOnMainThread(const Handle<Job>& job)
{
    if (!job.ValidOrLog("RunOnMainThread", "job")) {
        return;
    }
    {
        ScopedObjectMutex lock(mInboxMutex);
        mInbox.push_back(job);
    }
    mQueue->NoteProgress();
}

void JobManager::ExecuteBlocking(const Handle<Job>& job)
{
    if (!job.ValidOrLog("ExecuteBlocking", "job")) {
        return;
    }
    job->SetAborted(false);
    job->SetActive(true);
    while (!job->Done()) {
        job->ProcessSingleItem();
    }
    job->SetActive(false);
}

void JobManager::WaitForProgress(uint64_t seen, std::chrono::milliseconds bound)
{
    if (mThreadsRunning && mRunList.empty()) {
        mQueue->WaitForProgressAfter(seen, bound);
    }
}

void JobManager::Update()
{
    if (!mThreadsRunning) {
        StepWorkerQueue();
    }
    // The inbox is drained with or without workers: queued work run here hands its
    // results to the main thread the same way, and would otherwise wait forever.
    std::list<Handle<Job>> arrived;
    {
        ScopedObjectMutex lock(mInboxMutex);
        arrived.swap(mInbox);
    }
    for (Handle<Job>& job : arrived) {
        job->SetAborted(false);
        job->SetActive(true);
    }
    mRunList.splice(mRunList.end(), arrived);
    ExecuteJobsOnMainThread(mRunList);
}

void JobManager::StepWorkerQueue()
{
    // Stepped outside the mutex, since a step may add jobs; what remains goes back
    // in front of anything added meanwhile.
    std::list<Handle<Job>> jobs = mQueue->TakeAll();
    ExecuteJobsOnMainThread(jobs);
    mQueue->PutBackInFront(jobs);
}

void JobManager::ExecuteJobsOnMainThread(std::list<Handle<Job>>& jobs)
{
    for (auto entry = jobs.begin(); entry != jobs.end();) {
        Job* job = entry->Get();
        job->ProcessSingleItem();
        if (job->Done()) {
            job->SetActive(false);
            entry = jobs.erase(entry);
        } else {
            ++entry;
        }
    }
}

void JobManager::AbortAllJobsFromPool(int32_t pool)
{
    mQueue->AbortAllJobsFromPool(pool);
}

void JobManager::DrainPool(int32_t pool)
{
    // Released here, after the wait, on the calling thread.
    std::list<Handle<Job>> drained = mQueue->DrainPool(pool);
}

void JobManager::ThreadLoop(std::shared_ptr<JobQueue> queue)
{
    Handle<Job> current;
    while (!queue->Stopped()) {
        // A held handle keeps its job alive, so a non-null pointer needs no tracker check per step.
        if (current.Get() == nullptr) {
            current = queue->GetNextJob();
            continue;
        }
        current->ProcessSingleItem();
        if (current->Done()) {
            current->SetActive(false);
            queue->Release(current);
        }
    }
    // Stopped mid-job: the job stays unfinished, and no longer counts as held.
    queue->Release(current);
}

} // namespace KS
