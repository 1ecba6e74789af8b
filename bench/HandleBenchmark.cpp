#include <benchmark/benchmark.h>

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

} // namespace
