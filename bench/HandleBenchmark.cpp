#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace {

class Probe : public KS::Object {};

KS::Handle<Probe> MakeProbe()
{
    return KS::Handle<Probe>(KS::ObjectTracker::GetInstance()->CreateObject<Probe>(0));
}

// One object every thread shares, so the threaded runs contend on it and on the tracker.
const KS::Handle<Probe>& SharedProbe()
{
    static const KS::Handle<Probe> sProbe = MakeProbe();
    return sProbe;
}

// A frame's worth of images: threads walk it from different starts, so they
// share the tracker but rarely the same object.
const std::vector<KS::Handle<Probe>>& ManyProbes()
{
    static const std::vector<KS::Handle<Probe>> sProbes = [] {
        std::vector<KS::Handle<Probe>> probes(50000);
        for (KS::Handle<Probe>& probe : probes) {
            probe = MakeProbe();
        }
        return probes;
    }();
    return sProbes;
}

size_t StartOf(const benchmark::State& state, size_t count)
{
    return count / size_t(state.threads()) * size_t(state.thread_index());
}

// Create, track, Init, take the first reference, then release and destroy.
void BM_CreateObjectAndHandle(benchmark::State& state)
{
    for (auto _ : state) {
        KS::Handle<Probe> probe = MakeProbe();
        benchmark::DoNotOptimize(probe.Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateObjectAndHandle)->ThreadRange(1, 8)->UseRealTime();

void BM_CopyHandle(benchmark::State& state)
{
    const KS::Handle<Probe>& shared = SharedProbe();
    for (auto _ : state) {
        KS::Handle<Probe> copy = shared;
        benchmark::DoNotOptimize(copy.Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyHandle)->ThreadRange(1, 8)->UseRealTime();

void BM_Valid(benchmark::State& state)
{
    const KS::Handle<Probe>& shared = SharedProbe();
    for (auto _ : state) {
        benchmark::DoNotOptimize(shared.Valid());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Valid)->ThreadRange(1, 8)->UseRealTime();

void BM_CopyManyHandles(benchmark::State& state)
{
    const std::vector<KS::Handle<Probe>>& probes = ManyProbes();
    size_t index = StartOf(state, probes.size());
    for (auto _ : state) {
        KS::Handle<Probe> copy = probes[index];
        benchmark::DoNotOptimize(copy.Get());
        index = index + 1 == probes.size() ? 0 : index + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyManyHandles)->ThreadRange(1, 8)->UseRealTime();

void BM_ValidManyHandles(benchmark::State& state)
{
    const std::vector<KS::Handle<Probe>>& probes = ManyProbes();
    size_t index = StartOf(state, probes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(probes[index].Valid());
        index = index + 1 == probes.size() ? 0 : index + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidManyHandles)->ThreadRange(1, 8)->UseRealTime();

void BM_ResolveUniqueID(benchmark::State& state)
{
    uint64_t id = SharedProbe().GetUniqueID();
    for (auto _ : state) {
        KS::Handle<KS::Object> resolved = KS::ResolveUniqueID(id);
        benchmark::DoNotOptimize(resolved.Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveUniqueID)->ThreadRange(1, 8)->UseRealTime();

// Floors measured in the same run: a load of one shared atomic (the least a
// validity test can cost) and the increment and decrement of one shared
// counter (the least a copy of one shared object can cost).
std::atomic<uint64_t> sFloorWord{1};

void BM_FloorAtomicLoad(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(sFloorWord.load(std::memory_order_acquire));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorAtomicLoad)->ThreadRange(1, 8)->UseRealTime();

void BM_FloorSharedCount(benchmark::State& state)
{
    for (auto _ : state) {
        sFloorWord.fetch_add(1, std::memory_order_relaxed);
        sFloorWord.fetch_sub(1, std::memory_order_acq_rel);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorSharedCount)->ThreadRange(1, 8)->UseRealTime();

} // namespace
