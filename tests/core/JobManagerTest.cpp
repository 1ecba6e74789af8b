/*
 * Exercises the job manager's worker threads, its main-thread run list and its shutdown with jobs
 * whose step count and per-step hook the test chooses. A test usually waits on a counter that a
 * job's finishing step raises, then reads what the job recorded. Blocker jobs can pin all the
 * workers, so that jobs added afterwards are known to be still queued. The last group uses a
 * manager whose workers fail to start, where Update does the queued work itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/JobManager.h"
#include "core/ObjectTracker.h"

namespace {

// Counts arrivals; waiting is how tests learn that workers got somewhere. The
// time limit only turns a hang into a failure, it never orders anything.
// Tests declare counters before the manager, so its workers are joined first.
class Counter {
public:
    // Notifies under the lock, so a waiter that returns may destroy the counter at once.
    void Arrive()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mCount;
        mCondition.notify_all();
    }
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate is tested under the lock before sleeping, so arrivals from before the call
        // count and a spurious wake-up doesn't end the wait. The count is never reset: WaitFor(2)
        // also holds after a third arrival.
        return mCondition.wait_for(lock, std::chrono::seconds(60), [&] { return mCount >= count; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    int mCount = 0;
};

// Needs mSteps steps, or one once aborted. mFinished hears of the step that makes it done.
class CountingJob : public KS::Job {
public:
    // A plain int that the running thread reads after each step, so change it before the job is
    // queued or from the job's own hook.
    int mSteps = 1;
    std::atomic<int> mTaken{0};
    std::atomic<bool> mSawActive{false};
    std::thread::id mLastThread;
    std::function<void(CountingJob&)> mOnStep;
    Counter* mFinished = nullptr;

    void ProcessSingleItem() override
    {
        // mTaken goes up before the hook runs, so a hook sees 1 on the first step. Done is tested
        // after the hook, which may itself have changed mSteps. Arrive comes last, so everything
        // the step wrote is visible to a test that waited for it.
        mSawActive = IsActive();
        mLastThread = std::this_thread::get_id();
        ++mTaken;
        if (mOnStep) {
            mOnStep(*this);
        }
        if (Done() && mFinished != nullptr) {
            mFinished->Arrive();
        }
    }
    // A job with mSteps 0 is done before its first step, since 0 >= 0. An abort makes the job done
    // whatever mTaken says, so it can end after 1 step of 3.
    bool Done() const override { return IsAborted() || mTaken >= mSteps; }
    float PrecentComplete() const override { return float(mTaken) / float(mSteps); }
};

// Sets the plain fields before a manager can see the job; once it is queued, a worker may be
// reading them.
KS::Handle<CountingJob> MakeJob(int steps, Counter* finished = nullptr, int32_t pool = 0)
{
    KS::Handle<CountingJob> job = KS::ObjectTracker::GetInstance()->CreateObject<CountingJob>(pool);
    job->mSteps = steps;
    job->mFinished = finished;
    return job;
}

// Creating the manager through the tracker also starts its workers; no further call is needed
// before AddJob.
KS::Handle<KS::JobManager> MakeManager()
{
    return KS::ObjectTracker::GetInstance()->CreateObject<KS::JobManager>(0);
}

// Occupies every worker: each takes one blocker and stays with it until mRelease.
class WorkerBlockers {
public:
    // Blockers poll this once per step, so setting it ends each of them at its next step, not at
    // once.
    std::atomic<bool> mRelease{false};

    void Occupy(KS::JobManager& manager, int32_t pool)
    {
        for (int32_t i = 0; i < manager.GetThreadCount(); ++i) {
            KS::Handle<CountingJob> blocker = MakeJob(1, nullptr, pool);
            // So many steps won't be used up during a test; the blocker stays unfinished until its
            // hook lowers the target.
            blocker->mSteps = 1 << 30;
            // The hook keeps a plain pointer to this object, so a WorkerBlockers has to outlive
            // the manager that runs its jobs, just like the counters.
            blocker->mOnStep = [this](CountingJob& job) {
                // mTaken is 1 only during the first step, so each blocker arrives once. As many
                // arrivals as there are workers therefore means that many different blockers are
                // under way.
                if (job.mTaken == 1) {
                    mStarted.Arrive();
                }
                if (mRelease) {
                    // Makes Done true as soon as the hook returns: at step 500 the target becomes
                    // 500, and 500 >= 500.
                    job.mSteps = job.mTaken;
                }
                std::this_thread::yield();
            };
            manager.AddJob(blocker);
            mBlockers.push_back(blocker);
        }
        ASSERT_TRUE(mStarted.WaitFor(manager.GetThreadCount()));
    }

    // Handles of the test's own, so blockers can still be inspected after the workers have let go
    // of them.
    std::vector<KS::Handle<CountingJob>> mBlockers;

private:
    Counter mStarted;
};

TEST(JobManagerThreadCountTest, HalfTheHardwareThreadsWithAFloorOfFour)
{
    struct Case {
        uint32_t hardwareThreads;
        int32_t workers;
    };
    // Halving rounds down, so 9 gives 4 and 10 gives 5. Smaller values are lifted to the floor,
    // including 0, which hardware_concurrency may return when the number isn't known.
    const Case cases[] = {{0, 4}, {1, 4}, {8, 4}, {9, 4}, {10, 5}, {12, 6}, {16, 8}, {64, 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(KS::JobManager::ThreadCountFor(c.hardwareThreads), c.workers) << c.hardwareThreads;
    }
}

TEST(JobManagerTest, InitStartsTheWorkersForThisMachine)
{
    KS::Handle<KS::JobManager> manager = MakeManager();
    EXPECT_TRUE(manager->AreThreadsRunning());
    EXPECT_EQ(manager->GetThreadCount(), KS::JobManager::ThreadCountFor(std::thread::hardware_concurrency()));
}

TEST(JobManagerTest, WorkersRunQueuedJobsToCompletionOffTheMainThread)
{
    Counter finished;
    KS::Handle<KS::JobManager> manager = MakeManager();
    std::vector<KS::Handle<CountingJob>> jobs;
    for (int i = 0; i < 20; ++i) {
        jobs.push_back(MakeJob(3, &finished));
        manager->AddJob(jobs.back());
    }
    // A job arrives once, on its finishing step, so 20 arrivals mean all 20 jobs have taken their
    // 3 steps.
    ASSERT_TRUE(finished.WaitFor(20));
    for (const KS::Handle<CountingJob>& job : jobs) {
        EXPECT_EQ(job->mTaken, 3);
        EXPECT_TRUE(job->mSawActive);
        EXPECT_NE(job->mLastThread, std::this_thread::get_id());
    }
}

TEST(JobManagerTest, WorkersRunJobsSideBySide)
{
    // Each job's first step waits for the other's: one worker alone could never finish both.
    Counter started;
    Counter finished;
    KS::Handle<KS::JobManager> manager = MakeManager();
    // Arrives before waiting; the other way round, both jobs would wait for a count that neither
    // had raised.
    auto meet = [&](CountingJob&) {
        started.Arrive();
        started.WaitFor(2);
    };
    KS::Handle<CountingJob> first = MakeJob(1, &finished);
    KS::Handle<CountingJob> second = MakeJob(1, &finished);
    first->mOnStep = meet;
    second->mOnStep = meet;
    manager->AddJob(first);
    manager->AddJob(second);
    ASSERT_TRUE(finished.WaitFor(2));
    EXPECT_NE(first->mLastThread, second->mLastThread);
}

TEST(JobManagerTest, MainThreadJobsStepOncePerUpdateAndLeaveWhenDone)
{
    KS::Handle<KS::JobManager> manager = MakeManager();
    std::vector<std::string> order;
    KS::Handle<CountingJob> three = MakeJob(3);
    KS::Handle<CountingJob> five = MakeJob(5);
    three->mOnStep = [&](CountingJob&) { order.push_back("three"); };
    five->mOnStep = [&](CountingJob&) { order.push_back("five"); };

    manager->RunOnMainThread(three);
    manager->RunOnMainThread(five);
    EXPECT_EQ(three->mTaken, 0);  // not in the call itself
    EXPECT_FALSE(three->IsActive());

    manager->Update();
    EXPECT_EQ(three->mTaken, 1);
    EXPECT_EQ(five->mTaken, 1);
    EXPECT_TRUE(three->IsActive());
    EXPECT_EQ(three->mLastThread, std::this_thread::get_id());

    manager->Update();
    // The third step makes the job done, and it is deactivated and dropped within that same
    // Update, not on the next one.
    manager->Update();
    EXPECT_EQ(three->mTaken, 3);
    EXPECT_FALSE(three->IsActive());
    EXPECT_EQ(three->GetReferenceCount(), 1);  // the run list let go of it

    manager->Update();
    EXPECT_EQ(three->mTaken, 3);
    EXPECT_EQ(five->mTaken, 4);
    // The first three updates step both jobs in the order they were added. By the fourth, "three"
    // has left and "five" steps alone, which gives 3 + 4 = 7 entries.
    EXPECT_EQ(order, (std::vector<std::string>{"three", "five", "three", "five", "three", "five", "five"}));
}

TEST(JobManagerTest, WorkerJobHandsAJobToTheMainThread)
{
    Counter finished;
    KS::Handle<KS::JobManager> manager = MakeManager();
    KS::Handle<CountingJob> notification = MakeJob(1);
    KS::Handle<CountingJob> loader = MakeJob(1, &finished);
    // The hook gets a plain pointer, so the job adds no reference to the manager that runs it.
    KS::JobManager* jobs = manager.Get();
    loader->mOnStep = [&, jobs](CountingJob&) { jobs->RunOnMainThread(notification); };
    manager->AddJob(loader);
    ASSERT_TRUE(finished.WaitFor(1));
    // The loader's step is over, yet the notification hasn't moved: calling RunOnMainThread from a
    // worker only queues the job until this thread calls Update.
    EXPECT_EQ(notification->mTaken, 0);

    manager->Update();
    EXPECT_EQ(notification->mTaken, 1);
    EXPECT_EQ(notification->mLastThread, std::this_thread::get_id());
}

TEST(JobManagerTest, AWaitForAFinishedJobEndsAsAWorkerFinishesOneOrAtItsBound)
{
    using Clock = std::chrono::steady_clock;
    Counter finished;
    KS::Handle<KS::JobManager> manager = MakeManager();
    // Read before the job is queued. If the job finishes before the second wait begins, the count
    // already differs from this value and the wait ends at once; a count read after AddJob could
    // miss that and sit out the whole minute.
    const uint64_t seen = manager->GetProgressCount();
    const Clock::time_point idleStart = Clock::now();
    manager->WaitForProgress(seen, std::chrono::milliseconds(20));
    EXPECT_GE(Clock::now() - idleStart, std::chrono::milliseconds(20)) << "nothing finished: the bound ends it";

    KS::Handle<CountingJob> job = MakeJob(3, &finished);
    manager->AddJob(job);
    const Clock::time_point start = Clock::now();
    manager->WaitForProgress(seen, std::chrono::seconds(60));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "woken by the worker, not the bound";
    // One job of three steps raises the count by 1, not by 3: it follows finished jobs, not steps.
    EXPECT_EQ(manager->GetProgressCount(), seen + 1);
    EXPECT_EQ(job->mTaken, 3);
}

TEST(JobManagerTest, ExecuteBlockingRunsToCompletionOnTheCaller)
{
    KS::Handle<KS::JobManager> manager = MakeManager();
    struct Case {
        int steps;
        bool abortedBefore;
        int expectedSteps;
    };
    // An earlier abort is cleared; a job already done runs no step.
    const Case cases[] = {{3, false, 3}, {3, true, 3}, {0, false, 0}};
    for (const Case& c : cases) {
        KS::Handle<CountingJob> job = MakeJob(c.steps);
        job->SetAborted(c.abortedBefore);
        manager->ExecuteBlocking(job);
        EXPECT_EQ(job->mTaken, c.expectedSteps) << c.steps << " " << c.abortedBefore;
        EXPECT_FALSE(job->IsActive());
        // With zero steps ProcessSingleItem is never entered, so mSawActive and mLastThread keep
        // their initial values and have nothing to say.
        if (c.expectedSteps > 0) {
            EXPECT_TRUE(job->mSawActive);
            EXPECT_EQ(job->mLastThread, std::this_thread::get_id());
        }
    }
}

TEST(JobManagerTest, AbortStopsOnlyTheWaitingJobsOfThePool)
{
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    WorkerBlockers blockers;
    Counter finished;
    KS::Handle<KS::JobManager> manager = MakeManager();
    // With every worker pinned, the jobs added next are sure to be still waiting when the abort
    // comes. The blockers belong to the same pool, which lets the test show that jobs already
    // running are spared.
    blockers.Occupy(*manager, pool);

    KS::Handle<CountingJob> waitingInPool = MakeJob(3, &finished, pool);
    KS::Handle<CountingJob> waitingElsewhere = MakeJob(3, &finished, 0);
    KS::Handle<CountingJob> forMainThread = MakeJob(1, nullptr, pool);
    manager->AddJob(waitingInPool);
    manager->AddJob(waitingElsewhere);
    manager->RunOnMainThread(forMainThread);

    manager->AbortAllJobsFromPool(pool);
    EXPECT_TRUE(waitingInPool->IsAborted());
    EXPECT_FALSE(waitingElsewhere->IsAborted());
    // Being in the pool isn't enough: a job handed over for the main thread is left alone by the
    // abort.
    EXPECT_FALSE(forMainThread->IsAborted());
    for (const KS::Handle<CountingJob>& running : blockers.mBlockers) {
        EXPECT_FALSE(running->IsAborted());
    }

    blockers.mRelease = true;
    // The aborted job arrives as well, because the abort makes Done true at the end of its first
    // step. That is why the count reaches 2.
    ASSERT_TRUE(finished.WaitFor(2));
    // Still taken by a worker: one step, then Done.
    EXPECT_EQ(waitingInPool->mTaken, 1);
    EXPECT_EQ(waitingElsewhere->mTaken, 3);
}

// Says on which thread its last handle went.
class ReleaseWatchingJob : public CountingJob {
public:
    // Shutdown writes through both pointers without a test, so set them before the last handle can
    // go, and let their targets outlive the job.
    std::atomic<bool>* mReleased = nullptr;
    std::thread::id* mReleasedOn = nullptr;

    void Shutdown() override
    {
        *mReleasedOn = std::this_thread::get_id();
        // Stored after the thread id, so a thread that reads true here also sees the id, which is
        // a plain variable.
        mReleased->store(true);
        CountingJob::Shutdown();
    }
};

TEST(JobManagerTest, DrainPoolReturnsOnlyOnceNoWorkerHoldsAJobOfThePool)
{
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    WorkerBlockers elsewhere;
    Counter started;
    std::atomic<bool> runningReleased{false};
    std::atomic<bool> queuedReleased{false};
    std::thread::id runningReleasedOn;
    std::thread::id queuedReleasedOn;
    KS::Handle<KS::JobManager> manager = MakeManager();

    // One worker runs a job of the pool that only it holds and never ends unaborted.
    {
        KS::Handle<ReleaseWatchingJob> running = KS::ObjectTracker::GetInstance()->CreateObject<ReleaseWatchingJob>(pool);
        running->mSteps = 1 << 30;
        running->mReleased = &runningReleased;
        running->mReleasedOn = &runningReleasedOn;
        // Captures the counter but no handle to the job. A handle kept in the job's own hook would
        // keep the job alive through itself, and its release would never be seen.
        running->mOnStep = [&started](CountingJob& job) {
            if (job.mTaken == 1) {
                started.Arrive();
            }
            std::this_thread::yield();
        };
        manager->AddJob(running);
    }
    // Without this wait the drain might find the job still queued, and the case of a running job
    // would go untested. The loop below starts at 1 because this worker is taken: with 4 workers
    // it adds 3 blockers.
    ASSERT_TRUE(started.WaitFor(1));
    // The other workers stay busy, so a job queued now waits.
    for (int32_t i = 1; i < manager->GetThreadCount(); ++i) {
        KS::Handle<CountingJob> blocker = MakeJob(1 << 30, nullptr, 0);
        blocker->mOnStep = [&elsewhere](CountingJob& job) {
            if (elsewhere.mRelease) {
                job.mSteps = job.mTaken;
            }
            std::this_thread::yield();
        };
        manager->AddJob(blocker);
        elsewhere.mBlockers.push_back(blocker);
    }
    {
        KS::Handle<ReleaseWatchingJob> queued = KS::ObjectTracker::GetInstance()->CreateObject<ReleaseWatchingJob>(pool);
        queued->mReleased = &queuedReleased;
        queued->mReleasedOn = &queuedReleasedOn;
        manager->AddJob(queued);
    }

    // The running job has about a billion steps left and stops early only if aborted, so the drain
    // must end it and then wait for its worker to let go. The queued job is released by the
    // drain's caller, hence the check that its Shutdown ran on this thread.
    manager->DrainPool(pool);

    EXPECT_TRUE(runningReleased.load());
    EXPECT_TRUE(queuedReleased.load());
    EXPECT_EQ(queuedReleasedOn, std::this_thread::get_id());
    for (const KS::Handle<CountingJob>& blocker : elsewhere.mBlockers) {
        EXPECT_FALSE(blocker->IsAborted());
    }
    elsewhere.mRelease = true;
}

TEST(JobManagerTest, ShutdownLeavesQueuedJobsUnrunAndReleasesThem)
{
    WorkerBlockers blockers;
    KS::Handle<KS::JobManager> manager = MakeManager();
    blockers.Occupy(*manager, 0);
    KS::Handle<CountingJob> queued = MakeJob(1);
    KS::Handle<CountingJob> inbox = MakeJob(1);
    manager->AddJob(queued);
    manager->RunOnMainThread(inbox);

    // mRelease is still false, so no blocker can finish; Shutdown has to get its workers back
    // without waiting for the jobs they are on.
    manager->Shutdown();

    EXPECT_FALSE(manager->AreThreadsRunning());
    EXPECT_EQ(queued->mTaken, 0);
    // The one reference left is the test's own handle, so both the worker queue and the
    // main-thread inbox have let go of their jobs.
    EXPECT_EQ(queued->GetReferenceCount(), 1);
    EXPECT_EQ(inbox->GetReferenceCount(), 1);
    // Workers left their blockers between steps, unfinished.
    for (const KS::Handle<CountingJob>& blocker : blockers.mBlockers) {
        EXPECT_FALSE(blocker->Done());
        EXPECT_EQ(blocker->GetReferenceCount(), 1);
    }
}

TEST(JobManagerTest, TheLastHandleMayGoInsideAStepOnOneOfItsOwnWorkers)
{
    Counter finished;
    KS::Handle<KS::JobManager> held = MakeManager();
    // Copied out now, because reading held after AddJob would race with the worker that clears it.
    uint64_t manager = held.GetUniqueID();
    KS::Handle<CountingJob> job = MakeJob(1, &finished);
    // Only the worker touches `held` once the job is queued.
    job->mOnStep = [&held](CountingJob&) { held.Clear(); };
    held->AddJob(job);

    ASSERT_TRUE(finished.WaitFor(1));
    // The finishing arrival comes after the hook returns, so Clear has already run by now and the
    // manager's id must be dead.
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(manager));
    EXPECT_EQ(job->mTaken, 1);
}

// Lets only the first sAllowedStarts workers start, as a machine out of threads would.
class StarvedJobManager : public KS::JobManager {
public:
    // Static because the workers are started while CreateObject is still at work, before a test
    // has a handle through which to set a field. It must be set before the manager is created.
    static size_t sAllowedStarts;

protected:
    // The index is tested first, so a refused worker never reaches the base class. With 2 allowed,
    // indexes 0 and 1 start and index 2 reports failure.
    bool StartWorker(size_t index) override { return index < sAllowedStarts && JobManager::StartWorker(index); }
};
size_t StarvedJobManager::sAllowedStarts = 0;

class JobManagerWithoutWorkersTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        StarvedJobManager::sAllowedStarts = GetParam();
        mManager = KS::ObjectTracker::GetInstance()->CreateObject<StarvedJobManager>(0);
    }

    KS::Handle<KS::JobManager> mManager;
};

TEST_P(JobManagerWithoutWorkersTest, UpdateStepsQueuedJobsAndTheirMainThreadHandOffs)
{
    // The floor of four workers makes two a partial start. One failure is enough for the manager
    // to report no running threads and a count of 0.
    ASSERT_FALSE(mManager->AreThreadsRunning());
    EXPECT_EQ(mManager->GetThreadCount(), 0);

    KS::Handle<CountingJob> loader = MakeJob(2);
    KS::Handle<CountingJob> notification = MakeJob(2);
    // Gets a pool of its own, so that the abort below hits this job and not the loader in pool 0.
    KS::Handle<CountingJob> aborted = MakeJob(3, nullptr, KS::ObjectTracker::GetInstance()->CreatePool());
    KS::JobManager* jobs = mManager.Get();
    loader->mOnStep = [&, jobs](CountingJob& self) {
        if (self.mTaken == 2) {
            jobs->RunOnMainThread(notification);
        }
    };
    mManager->AddJob(loader);
    mManager->AddJob(aborted);
    mManager->AbortAllJobsFromPool(aborted->GetPool());
    EXPECT_EQ(loader->mTaken, 0);

    mManager->Update();
    EXPECT_EQ(loader->mTaken, 1);
    // An aborted job still takes one step, as it would on a worker, and then leaves as done
    // instead of going on to 3.
    EXPECT_EQ(aborted->mTaken, 1);
    EXPECT_FALSE(aborted->IsActive());

    mManager->Update();
    EXPECT_EQ(loader->mTaken, 2);
    EXPECT_FALSE(loader->IsActive());
    // The loader handed this job over during this very Update, which also gave it its first step;
    // it doesn't wait for the next call.
    EXPECT_EQ(notification->mTaken, 1);

    mManager->Update();
    EXPECT_EQ(notification->mTaken, 2);
    EXPECT_EQ(loader->GetReferenceCount(), 1);
    EXPECT_EQ(notification->GetReferenceCount(), 1);
}

TEST_P(JobManagerWithoutWorkersTest, AWaitForAFinishedJobEndsAtOnceSinceUpdateDoesTheWork)
{
    const auto start = std::chrono::steady_clock::now();
    // The calling thread is the one that would do the work in Update, so sleeping here could only
    // run into the bound. The manager has to return at once.
    mManager->WaitForProgress(mManager->GetProgressCount(), std::chrono::seconds(60));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// 0: the first worker fails; 2: two started workers must be stopped and joined.
INSTANTIATE_TEST_SUITE_P(FailedStarts, JobManagerWithoutWorkersTest, ::testing::Values(size_t(0), size_t(2)));

} // namespace
