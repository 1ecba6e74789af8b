#include "core/JobQueue.h"

#include <utility>

namespace KS {

void JobQueue::Push(const Handle<Job>& job)
{
    {
        ScopedObjectMutex lock(mMutex);
        mJobs.push_back(job);
    }
    mCondition.notify_one();
}

Handle<Job> JobQueue::GetNextJob()
{
    ScopedObjectMutex lock(mMutex);
    mCondition.wait(mMutex, [this] { return !mJobs.empty() || mStop.load(); });
    if (mStop.load()) {
        return Handle<Job>();
    }
    // Moved out, so no reference is released while the mutex is held.
    Handle<Job> job = std::move(mJobs.front());
    mJobs.pop_front();
    return job;
}

void JobQueue::Stop()
{
    {
        ScopedObjectMutex lock(mMutex);
        mStop.store(true);
    }
    mCondition.notify_all();
}

std::list<Handle<Job>> JobQueue::TakeAll()
{
    std::list<Handle<Job>> jobs;
    ScopedObjectMutex lock(mMutex);
    jobs.swap(mJobs);
    return jobs;
}

void JobQueue::PutBackInFront(std::list<Handle<Job>>& jobs)
{
    ScopedObjectMutex lock(mMutex);
    mJobs.splice(mJobs.begin(), jobs);
}

void JobQueue::AbortAllJobsFromPool(int32_t pool)
{
    ScopedObjectMutex lock(mMutex);
    for (Handle<Job>& job : mJobs) {
        if (job->GetPool() == pool) {
            job->SetAborted(true);
        }
    }
}

} // namespace KS
