// Picking 10,000 still objects, each the child of a turned and scaled parent:
// through the transform cache, and by turning every bounds polygon again,
// beside the floor of reading each object's position.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/Region.h"
#include "scene/GameObject.h"
#include "scene/GameObjectTransformCache.h"

namespace {

constexpr int32_t kObjectCount = 10000;

// The children, whose parents they keep alive; the links are broken at the end.
class PickingSet {
public:
    // Parents stand on a grid of 100 by 100, 3 units apart, from 0 to 297 on both axes. Parent
    // 5050 is at (50 * 3, 50 * 3) = (150, 150), the very point both picking benchmarks test. The
    // children are given no position, turn or scale of their own here, only bounds.
    PickingSet()
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        const int32_t pool = tracker->CreatePool();
        const KS::Region square{{{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}};
        for (int32_t i = 0; i < kObjectCount; ++i) {
            KS::Handle<KS::GameObject> parent(tracker->CreateObject<KS::GameObject>(pool));
            parent->SetLocalPosition({float(i % 100) * 3.0f, float(i / 100) * 3.0f});
            parent->SetLocalRotation(15.0f);
            parent->SetLocalScale({1.5f, 0.5f});
            KS::Handle<KS::GameObject> child(tracker->CreateObject<KS::GameObject>(pool));
            child->SetParent(parent, -1);
            child->SetBounds(square);
            mObjects.push_back(child);
        }
    }
    ~PickingSet()
    {
        for (const KS::Handle<KS::GameObject>& object : mObjects) {
            // The parent is held in a handle before the child leaves the hierarchy, because it is
            // found through the child and must still be there for its own break.
            KS::Handle<KS::GameObject> parent = object->GetParent();
            object->BreakFromHierarchy();
            parent->BreakFromHierarchy();
        }
    }
    // A copy would share the same objects, and its destructor would take their hierarchy apart a
    // second time.
    PickingSet(const PickingSet&) = delete;
    PickingSet& operator=(const PickingSet&) = delete;

    const std::vector<KS::Handle<KS::GameObject>>& Objects() const { return mObjects; }

private:
    std::vector<KS::Handle<KS::GameObject>> mObjects;
};

void BM_PickThroughCache(benchmark::State& state)
{
    PickingSet set;
    // The cache outlives the iterations and the objects never move, so only the first pass can
    // meet objects it has not seen.
    KS::GameObjectTransformCache cache;
    for (auto _ : state) {
        int32_t hits = 0;
        for (const KS::Handle<KS::GameObject>& object : set.Objects()) {
            hits += cache.GetCachedTransform(object)->Contains({150.0f, 150.0f}) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_PickThroughCache)->Unit(benchmark::kMicrosecond);

// Same set and same point as the cached run, so the difference between the two times is down to
// the way each object is tested.
void BM_PickWithoutCache(benchmark::State& state)
{
    PickingSet set;
    for (auto _ : state) {
        int32_t hits = 0;
        for (const KS::Handle<KS::GameObject>& object : set.Objects()) {
            hits += object->PointInBounds({150.0f, 150.0f}) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_PickWithoutCache)->Unit(benchmark::kMicrosecond);

// The floor: reading each object's own position once, as any pick must.
void BM_PickFloor(benchmark::State& state)
{
    PickingSet set;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const KS::Handle<KS::GameObject>& object : set.Objects()) {
            // Adding up every x and handing over the sum keeps the compiler from dropping the
            // reads.
            sum += object->GetLocalPosition().x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_PickFloor)->Unit(benchmark::kMicrosecond);

} // namespace
