#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/JobManager.h"
#include "core/ObjectTracker.h"

namespace {

// Counts down once per finished job; the last one wakes the waiting main thread.
class Remaining {
public:
    void Reset(int64_t count) { mCount.store(count); }
    void Finish()
    {
        if (mCount.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(mMutex);
            mCondition.notify_all();
        }
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, [this] { return mCount.load() == 0; });
    }

private:
    std::atomic<int64_t> mCount{0};
    std::mutex mMutex;
    std::condition_variable mCondition;
};

// A step of almost no work, so the numbers show the manager's own cost.
class TinyJob : public KS::Job {
public:
    int64_t mSteps = 1;      // a negative count never finishes
    Remaining* mRemaining = nullptr;

    void ProcessSingleItem() override
    {
        benchmark::DoNotOptimize(++mTaken);
        if (mRemaining != nullptr && mTaken == mSteps) {
            mRemaining->Finish();
        }
    }
    bool Done() const override { return mSteps >= 0 && mTaken >= mSteps; }
    float PrecentComplete() const override { return mSteps > 0 ? float(mTaken) / float(mSteps) : 0.0f; }

private:
    int64_t mTaken = 0;
};

KS::Handle<TinyJob> MakeJob(int64_t steps, Remaining* remaining)
{
    KS::Handle<TinyJob> job = KS::ObjectTracker::GetInstance()->CreateObject<TinyJob>(0);
    job->mSteps = steps;
    job->mRemaining = remaining;
    return job;
}

// Args: jobs per batch, steps per job. Creating the jobs is not timed.
void BM_WorkerThroughput(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const int64_t steps = state.range(1);
    Remaining remaining;
    KS::Handle<KS::JobManager> manager = KS::ObjectTracker::GetInstance()->CreateObject<KS::JobManager>(0);
    std::vector<KS::Handle<TinyJob>> jobs;
    for (auto _ : state) {
        state.PauseTiming();
        jobs.clear();
        for (int64_t i = 0; i < count; ++i) {
            jobs.push_back(MakeJob(steps, &remaining));
        }
        remaining.Reset(count);
        state.ResumeTiming();
        for (const KS::Handle<TinyJob>& job : jobs) {
            manager->AddJob(job);
        }
        remaining.Wait();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["workers"] = double(manager->GetThreadCount());
}
BENCHMARK(BM_WorkerThroughput)->Args({1000, 1})->Args({10000, 1})->Args({1000, 16})->UseRealTime();

// Arg: main-thread jobs; each Update gives every one of them a step.
void BM_MainThreadJobsPerUpdate(benchmark::State& state)
{
    const int64_t count = state.range(0);
    KS::Handle<KS::JobManager> manager = KS::ObjectTracker::GetInstance()->CreateObject<KS::JobManager>(0);
    std::vector<KS::Handle<TinyJob>> jobs;
    for (int64_t i = 0; i < count; ++i) {
        jobs.push_back(MakeJob(-1, nullptr));
        manager->RunOnMainThread(jobs.back());
    }
    manager->Update();  // moves them from the inbox to the run list
    for (auto _ : state) {
        manager->Update();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MainThreadJobsPerUpdate)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
