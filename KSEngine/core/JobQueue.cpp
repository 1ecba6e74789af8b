/*
 * Hands queued jobs to worker threads and tracks which ones are held until released. Push feeds
 * the list, GetNextJob moves a job from it into the held records, and Release takes it out in two
 * stages that DrainPool relies on. One mutex guards it all, with one condition for idle workers
 * and another for progress and drains.
 */
#include "core/JobQueue.h"

#include <algorithm>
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
    // Stopping wins over queued work: with three jobs left, the worker still gets null.
    if (mStop.load()) {
        return Handle<Job>();
    }
    // Moved out, so no reference is released while the mutex is held.
    Handle<Job> job = std::move(mJobs.front());
    mJobs.pop_front();
    mHeld.push_back(job.Get());
    ++mHeldCount[job->GetPool()];
    return job;
}

void JobQueue::Release(Handle<Job>& job)
{
    Job* raw = job.Get();
    if (raw == nullptr) {
        return;
    }
    // Read now, since clearing the handle may destroy the job and the count below still needs its
    // pool.
    const int32_t pool = raw->GetPool();
    {
        ScopedObjectMutex lock(mMutex);
        // Unlisted before the handle is cleared, so DrainPool cannot follow a pointer to a
        // destroyed job.
        mHeld.erase(std::find(mHeld.begin(), mHeld.end(), raw));
    }
    job.Clear();
    {
        ScopedObjectMutex lock(mMutex);
        auto count = mHeldCount.find(pool);
        // DrainPool waits for the pool's key to be absent, so a zero count must go: two held jobs
        // give 2, 1, then no entry.
        if (--count->second == 0) {
            mHeldCount.erase(count);
        }
        ++mProgress;
    }
    mReleased.notify_all();
}

void JobQueue::NoteProgress()
{
    {
        ScopedObjectMutex lock(mMutex);
        ++mProgress;
    }
    mReleased.notify_all();
}

uint64_t JobQueue::ProgressCount()
{
    ScopedObjectMutex lock(mMutex);
    return mProgress;
}

void JobQueue::WaitForProgressAfter(uint64_t seen, std::chrono::milliseconds bound)
{
    std::unique_lock<ObjectMutex> lock(mMutex);
    mReleased.wait_for(lock, bound, [this, seen] { return mProgress != seen; });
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

std::list<Handle<Job>> JobQueue::DrainPool(int32_t pool)
{
    std::list<Handle<Job>> drained;
    ScopedObjectMutex lock(mMutex);
    for (auto entry = mJobs.begin(); entry != mJobs.end();) {
        // Taken first, because the splice moves this node into the other list.
        auto next = std::next(entry);
        if ((*entry)->GetPool() == pool) {
            (*entry)->SetAborted(true);
            drained.splice(drained.end(), mJobs, entry);
        }
        entry = next;
    }
    for (Job* held : mHeld) {
        if (held->GetPool() == pool) {
            held->SetAborted(true);
        }
    }
    // The wait gives up the mutex while asleep, which lets workers get through Release.
    mReleased.wait(mMutex, [this, pool] { return mHeldCount.count(pool) == 0; });
    return drained;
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
