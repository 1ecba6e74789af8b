// One frame of a scene of 10,000 game objects in a player root, and loads of
// scenes of 1,000, 10,000 and 100,000 objects: flat, in parent and child
// pairs, as one chain, and as parents of ten children each, written with
// their child indices as the editor saves them. A load reports its heap use per object (bytes
// still held after the load, and allocation calls during it) beside the
// floor: copying the scene's encoded bytes once. Both heap figures are the
// mean over the loads.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "project/Project.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "input/InputManager.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace {

// Every allocation of the program, so a load can be measured from outside.
std::atomic<int64_t> gAllocations{0};
std::atomic<int64_t> gLiveBytes{0};

void* CountedAllocate(size_t size)
{
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gLiveBytes.fetch_add(int64_t(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}

// Block pools take their chunks aligned; those count as any allocation.
void* CountedAllocateAligned(size_t size, std::align_val_t alignment)
{
    const size_t step = size_t(alignment);
    void* memory = std::aligned_alloc(step, (size + step - 1) / step * step);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gLiveBytes.fetch_add(int64_t(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}

void CountedFree(void* memory)
{
    if (memory != nullptr) {
        gLiveBytes.fetch_sub(int64_t(malloc_usable_size(memory)), std::memory_order_relaxed);
        std::free(memory);
    }
}

} // namespace

void* operator new(size_t size) { return CountedAllocate(size); }
void* operator new[](size_t size) { return CountedAllocate(size); }
void operator delete(void* memory) noexcept { CountedFree(memory); }
void operator delete[](void* memory) noexcept { CountedFree(memory); }
void operator delete(void* memory, size_t) noexcept { CountedFree(memory); }
void operator delete[](void* memory, size_t) noexcept { CountedFree(memory); }
void* operator new(size_t size, std::align_val_t alignment) { return CountedAllocateAligned(size, alignment); }
void operator delete(void* memory, std::align_val_t) noexcept { CountedFree(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { CountedFree(memory); }

namespace {

constexpr int32_t kFrameObjectCount = 10000;

enum Shape : int64_t { kFlat = 0, kPairs = 1, kChain = 2, kFamilies = 3 };
constexpr int32_t kFamilySize = 11; // a parent and its ten children

// A player root with what a scene frame reads of it.
class PlayerRoot {
public:
    PlayerRoot() : mBuilder(KS::AppRoot::kModePlayer)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(1.0f / 60.0f);
        mBuilder.Add<KS::InputManager>();
        mBuilder.Add<KS::Project>();
        mBuilder.Add<KS::RenderContext>();
    }

    int32_t Pool() const { return mBuilder.Pool(); }

private:
    TestRootBuilder mBuilder;
};

// The archive of a scene of count objects in the given shape. Parents are
// named by identifier only, so building a long chain walks no hierarchy.
KS::Handle<KS::Archive> MakeSceneArchive(int32_t pool, int32_t count, Shape shape)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Scene> source(tracker->CreateObject<KS::Scene>(pool));
    uint64_t previous = 0;
    KS::Handle<KS::GameObject> family;
    for (int32_t i = 0; i < count; ++i) {
        KS::Handle<KS::GameObject> object(tracker->CreateObject<KS::GameObject>(pool));
        if (shape == kChain || (shape == kPairs && i % 2 == 1)) {
            object->SetParentIdentifier(previous);
        }
        if (shape == kFamilies && i % kFamilySize == 0) {
            family = object;
        } else if (shape == kFamilies) {
            object->SetParent(family, -1);
        }
        previous = object->GetIdentifier();
        source->AddObject(object);
    }
    return source->Serialize(false);
}

void BM_SceneFrame(benchmark::State& state)
{
    PlayerRoot root;
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(root.Pool()));
    for (int32_t i = 0; i < kFrameObjectCount; ++i) {
        scene->AddObject(KS::Handle<KS::GameObject>(tracker->CreateObject<KS::GameObject>(root.Pool())));
    }
    for (auto _ : state) {
        scene->RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kFrameObjectCount);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    PlayerRoot root;
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const KS::Handle<KS::Archive> archive = MakeSceneArchive(root.Pool(), count, Shape(state.range(1)));
    // Summed over every load: the tracker's slot table doubles now and then
    // and keeps its chunks, so one load alone may carry the table's growth.
    int64_t allocations = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const int64_t allocationsBefore = gAllocations.load();
        const int64_t bytesBefore = gLiveBytes.load();
        KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(root.Pool()));
        scene->Deserialize(archive);
        benchmark::DoNotOptimize(scene->GetObjectCount());
        state.PauseTiming();
        allocations += gAllocations.load() - allocationsBefore;
        bytes += gLiveBytes.load() - bytesBefore;
        scene.Clear();
        state.ResumeTiming();
    }
    const double loads = double(state.iterations());
    state.counters["allocs_per_object"] = double(allocations) / loads / count;
    state.counters["bytes_per_object"] = double(bytes) / loads / count;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SceneLoad)
    ->ArgsProduct({{1000, 10000, 100000}, {kFlat, kPairs, kChain, kFamilies}})
    ->ArgNames({"objects", "shape"})
    ->Unit(benchmark::kMillisecond);

// The floor: one pass over the same scene's bytes, as any load must make.
void BM_SceneLoadFloor(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    PlayerRoot root;
    KS::ByteBuffer encoded;
    if (!MakeSceneArchive(root.Pool(), count, kFlat)->EncodeBuffer(encoded)) {
        state.SkipWithError("the scene does not encode");
        return;
    }
    std::vector<uint8_t> copy(encoded.Size());
    for (auto _ : state) {
        std::memcpy(copy.data(), encoded.Data(), encoded.Size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SceneLoadFloor)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("objects")->Unit(benchmark::kMillisecond);

} // namespace
