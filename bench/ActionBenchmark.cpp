#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "actions/ActionContext.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionProcessor.h"
#include "actions/ActionSequence.h"
#include "actions/WaitAction.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr uint64_t kClockCount = 4;     // objects share a few clocks, as time-scaled groups do
constexpr double kLongWait = 1.0e9;     // seconds: never ends during a run
constexpr float kDelta = 1.0f / 60.0f;

// A player root with its clocks, action monitor and processor, and count
// owner objects each on one of the clocks.
class ActionBench {
public:
    explicit ActionBench(size_t count) : mRoot(KS::AppRoot::kModePlayer)
    {
        mTime = mRoot.Add<KS::TimeManager>();
        mTime->SetFixedDelta(kDelta);
        for (uint64_t clock = 1; clock <= kClockCount; ++clock) {
            mTime->RegisterClock(clock);
        }
        mMonitor = mRoot.Add<KS::ActionMonitor>();
        mProcessor = mRoot.Make<KS::ActionProcessor>();
        for (size_t i = 0; i < count; ++i) {
            KS::Handle<KS::GameObject> owner = mRoot.Make<KS::GameObject>();
            owner->SetClockIdentifier(1 + i % kClockCount);
            mOwners.push_back(owner);
            KS::Handle<KS::ActionSequence> sequence = mRoot.Make<KS::ActionSequence>();
            KS::HandleCast<KS::WaitAction>(sequence->AddAction('ATWT'))->SetSeconds(KS::ValueReference(kLongWait));
            mSequences.push_back(sequence);
        }
    }

    void StartAll()
    {
        for (size_t i = 0; i < mSequences.size(); ++i) {
            mMonitor->RunAction(mSequences[i], "", mOwners[i], KS::kDebugTagClick);
        }
    }
    // Every sequence idle and out of the monitor again.
    void StopAll()
    {
        for (const KS::Handle<KS::ActionSequence>& sequence : mSequences) {
            sequence->Reset();
        }
        mMonitor->UpdateActions();
    }

    KS::TimeManager& Time() { return *mTime; }
    KS::ActionProcessor& Processor() { return *mProcessor; }
    KS::ActionMonitor& Monitor() { return *mMonitor; }

private:
    TestRootBuilder mRoot;
    KS::Handle<KS::TimeManager> mTime;
    KS::Handle<KS::ActionMonitor> mMonitor;
    KS::Handle<KS::ActionProcessor> mProcessor;
    std::vector<KS::Handle<KS::GameObject>> mOwners;
    std::vector<KS::Handle<KS::ActionSequence>> mSequences;
};

// N running sequences, each waiting on its object's clock, updated once a
// frame by the action processor.
void BM_UpdateWaitingSequences(benchmark::State& state)
{
    ActionBench bench(size_t(state.range(0)));
    bench.StartAll();
    bench.Processor().Process();
    if (bench.Monitor().GetRunningActions().size() != size_t(state.range(0))) {
        state.SkipWithError("not every sequence is running");
        return;
    }
    for (auto _ : state) {
        bench.Time().NextFrame();
        bench.Processor().Process();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateWaitingSequences)->Arg(1000)->Arg(10000)->Arg(100000);

// Floor: a plain loop calling one virtual update per record that reads its clock.
struct WaitRecord {
    virtual ~WaitRecord() = default;
    virtual void Update(KS::TimeManager& time) = 0;
};

struct ClockWait : WaitRecord {
    ClockWait(uint64_t clock, double end) : mClock(clock), mEnd(end) {}
    void Update(KS::TimeManager& time) override { mDone = time.GetClock(mClock).time >= mEnd; }
    uint64_t mClock;
    double mEnd;
    bool mDone = false;
};

// The floors' count records apart, each waiting kLongWait on one of the clocks in turn.
template <typename Record, typename Made>
std::vector<std::unique_ptr<Record>> MakeWaitRecords(int64_t count)
{
    std::vector<std::unique_ptr<Record>> records;
    for (int64_t i = 0; i < count; ++i) {
        records.push_back(std::make_unique<Made>(1 + uint64_t(i) % kClockCount, kLongWait));
    }
    return records;
}

void BM_UpdateWaitingSequencesFloor(benchmark::State& state)
{
    ActionBench bench(0);
    const std::vector<std::unique_ptr<WaitRecord>> records = MakeWaitRecords<WaitRecord, ClockWait>(state.range(0));
    for (auto _ : state) {
        bench.Time().NextFrame();
        for (const std::unique_ptr<WaitRecord>& record : records) {
            record->Update(bench.Time());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateWaitingSequencesFloor)->Arg(1000)->Arg(10000)->Arg(100000);

// Floor, the same work by the plainest means: sleeping records apart,
// reached through a list of pointers; each frame every clock's time is read
// once, and a record asleep until a later time on its clock is passed over,
// as the monitor passes over its sleepers.
struct SleepRecord {
    uint64_t clock;
    double until;
    bool asleep = true;
};

void BM_UpdateWaitingSequencesSleepFloor(benchmark::State& state)
{
    ActionBench bench(0);
    const std::vector<std::unique_ptr<SleepRecord>> records = MakeWaitRecords<SleepRecord, SleepRecord>(state.range(0));
    double clockTimes[kClockCount + 1] = {};
    size_t awake = 0;
    for (auto _ : state) {
        bench.Time().NextFrame();
        for (uint64_t clock = 1; clock <= kClockCount; ++clock) {
            clockTimes[clock] = bench.Time().GetClock(clock).time;
        }
        for (const std::unique_ptr<SleepRecord>& record : records) {
            awake += record->asleep && clockTimes[record->clock] < record->until ? 0 : 1;
        }
        benchmark::DoNotOptimize(awake);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateWaitingSequencesSleepFloor)->Arg(1000)->Arg(10000)->Arg(100000);

constexpr int64_t kStartCount = 10000;

// 10,000 sequences started in one frame: each runs its wait and joins the monitor.
void BM_StartSequences(benchmark::State& state)
{
    ActionBench bench{size_t(kStartCount)};
    for (auto _ : state) {
        bench.StartAll();
        state.PauseTiming();
        bench.StopAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStartCount);
}
BENCHMARK(BM_StartSequences);

// Floor: pushing as many plain structs.
struct StartRecord {
    uint64_t owner;
    uint64_t clock;
    int32_t tag;
    const void* sequence;
};

void BM_StartSequencesFloor(benchmark::State& state)
{
    std::vector<StartRecord> started;
    for (auto _ : state) {
        started.clear();
        for (int64_t i = 0; i < kStartCount; ++i) {
            started.push_back(StartRecord{uint64_t(i), uint64_t(i) % kClockCount, 4, &started});
        }
        benchmark::DoNotOptimize(started.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStartCount);
}
BENCHMARK(BM_StartSequencesFloor);

// A second floor with a start's own work and none of the engine's: each start
// reads its owner's identifier and clock, tests and marks its sequence, runs
// the sequence's first action through one virtual call that reads the clock,
// and pushes an entry with a whole context. Owners, sequences and actions are
// objects apart, as the engine's are.
struct FloorAction {
    virtual ~FloorAction() = default;
    virtual void Run(KS::TimeManager& time, uint64_t clock) = 0;
    virtual bool Complete(KS::TimeManager& time, uint64_t clock) const = 0;
};

struct FloorWait : FloorAction {
    void Run(KS::TimeManager& time, uint64_t clock) override { mStart = time.GetClock(clock).time; }
    bool Complete(KS::TimeManager& time, uint64_t clock) const override
    {
        return time.GetClock(clock).time >= mStart + kLongWait;
    }
    double mStart = 0.0;
};

struct FloorOwner {
    uint64_t identifier;
    uint64_t clock;
};

struct FloorSequence {
    bool running = false;
    std::vector<std::unique_ptr<FloorAction>> actions;
    std::vector<int32_t> pending;
};

struct FloorEntry {
    FloorSequence* sequence;
    KS::ActionContext context;
};

void BM_StartSequencesWorkFloor(benchmark::State& state)
{
    ActionBench bench(0);
    std::vector<std::unique_ptr<FloorOwner>> owners;
    std::vector<std::unique_ptr<FloorSequence>> sequences;
    for (int64_t i = 0; i < kStartCount; ++i) {
        owners.push_back(std::make_unique<FloorOwner>(FloorOwner{uint64_t(i + 1), 1 + uint64_t(i) % kClockCount}));
        sequences.push_back(std::make_unique<FloorSequence>());
        sequences.back()->actions.push_back(std::make_unique<FloorWait>());
    }
    std::vector<FloorEntry> started;
    for (auto _ : state) {
        for (int64_t i = 0; i < kStartCount; ++i) {
            const FloorOwner& owner = *owners[size_t(i)];
            FloorSequence& sequence = *sequences[size_t(i)];
            if (sequence.running) {
                continue;
            }
            FloorAction& action = *sequence.actions[0];
            action.Run(bench.Time(), owner.clock);
            if (action.Complete(bench.Time(), owner.clock)) {
                continue;
            }
            sequence.pending.push_back(0);
            sequence.running = true;
            KS::ActionContext context;
            context.ownerObjectID = owner.identifier;
            context.clockID = owner.clock;
            context.debugTag = KS::kDebugTagClick;
            started.push_back(FloorEntry{&sequence, context});
        }
        benchmark::DoNotOptimize(started.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (const std::unique_ptr<FloorSequence>& sequence : sequences) {
            sequence->running = false;
            sequence->pending.clear();
        }
        started.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStartCount);
}
BENCHMARK(BM_StartSequencesWorkFloor);

} // namespace
