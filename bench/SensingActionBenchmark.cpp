// The sensing actions beside floors in the same run: an overlap check of one
// object against 10,000 tagged objects (the one it overlaps made last, so the
// whole scene is looked at), beside a plain loop testing the same world
// bounds polygons; and 1,000 bounds raycasts through 10,000 objects, beside
// a plain loop of segment tests over the same polygons.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/CheckObjectIntersectionAction.h"
#include "actions/RaycastAction.h"
#include "app/RegisterTypes.h"
#include "components/TagComponent.h"
#include "core/Region.h"
#include "data/GameObjectReference.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Region;
using KS::Vector2;

constexpr int32_t kObjects = 10000;
constexpr int32_t kColumns = 100;
constexpr float kSpacing = 4.0f;
constexpr int32_t kRays = 1000;

const Region kSquare{{{-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}}};

// A player scene of tagged squares in a grid, with their world polygons kept
// in one array for the floors.
class SensingScene {
public:
    SensingScene() : mRoot(KS::AppRoot::kModePlayer)
    {
        KS::RegisterTypes();
        mRoot.Root().Set<KS::ActionMonitor>(mRoot.Make<KS::ActionMonitor>());
        mScene = mRoot.MakeCurrentScene();
        for (int32_t i = 0; i < kObjects; ++i) {
            Handle<GameObject> object = mRoot.AddObject(*mScene);
            object->SetLocalPosition({float(i % kColumns) * kSpacing, float(i / kColumns) * kSpacing});
            object->SetBounds(kSquare);
            object->SetLayer(i % 7);
            object->AddComponent<KS::TagComponent>()->SetTag("coin");
            mObjects.push_back(object);
        }
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::Scene& Scene() const { return *mScene; }
    const std::vector<Handle<GameObject>>& Objects() const { return mObjects; }
    Handle<GameObject> AddObject(const Vector2& position) const
    {
        Handle<GameObject> object = mRoot.AddObject(*mScene);
        object->SetLocalPosition(position);
        object->SetBounds(kSquare);
        return object;
    }
    std::vector<Region> WorldBounds() const
    {
        std::vector<Region> bounds;
        for (const Handle<GameObject>& object : mObjects) {
            bounds.push_back(object->LocalToWorldSpace(object->GetBounds()));
        }
        return bounds;
    }
    template <typename T>
    Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

private:
    SceneTest::SceneTestRoot mRoot;
    Handle<KS::Scene> mScene;
    std::vector<Handle<GameObject>> mObjects;
};

// The first object lies off the grid; the last tagged object sits on it.
struct OverlapSetup {
    SensingScene scene;
    Handle<GameObject> first = scene.AddObject({-100, -100});
    Handle<KS::CheckObjectIntersectionAction> check = scene.Make<KS::CheckObjectIntersectionAction>();

    explicit OverlapSetup(bool layerOrder)
    {
        scene.Objects().back()->SetLocalPosition({-99, -99});
        first->SetLayer(100);
        check->GetFirst()->SetValue(first->GetIdentifier());
        check->SetCompareTo(KS::CheckObjectIntersectionAction::kAnyTaggedObject);
        check->SetTag("coin");
        check->SetRespectLayerOrder(layerOrder);
        check->SetChannel(5);
    }
};

void RunOverlapCheck(benchmark::State& state, bool layerOrder)
{
    OverlapSetup setup(layerOrder);
    for (auto _ : state) {
        setup.check->Run();
        benchmark::DoNotOptimize(setup.scene.Scene().GetColorChannel(5).Get());
    }
    if (!setup.scene.Scene().GetColorChannel(5).Equal(setup.scene.Objects().back())) {
        state.SkipWithError("the check did not find the overlapping object");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_OverlapCheckAgainstTagged(benchmark::State& state)
{
    RunOverlapCheck(state, false);
}
BENCHMARK(BM_OverlapCheckAgainstTagged)->Unit(benchmark::kMicrosecond);

void BM_OverlapCheckAgainstTaggedInLayerOrder(benchmark::State& state)
{
    RunOverlapCheck(state, true);
}
BENCHMARK(BM_OverlapCheckAgainstTaggedInLayerOrder)->Unit(benchmark::kMicrosecond);

// The floor: the first object's world polygon against every world polygon.
void BM_OverlapFloor(benchmark::State& state)
{
    OverlapSetup setup(false);
    const std::vector<Region> bounds = setup.scene.WorldBounds();
    const Region first = setup.first->LocalToWorldSpace(setup.first->GetBounds());
    for (auto _ : state) {
        size_t found = bounds.size();
        for (size_t i = 0; i < bounds.size(); ++i) {
            if (first.Intersects(bounds[i])) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_OverlapFloor)->Unit(benchmark::kMicrosecond);

// Ray i runs from grid object 10 i to the object half the grid on.
int32_t RayFrom(int32_t ray)
{
    return ray * (kObjects / kRays);
}
int32_t RayTo(int32_t ray)
{
    return (RayFrom(ray) + kObjects / 2 + 37) % kObjects;
}

void BM_RaycastsThroughBounds(benchmark::State& state)
{
    SensingScene scene;
    std::vector<Handle<KS::RaycastAction>> rays;
    for (int32_t i = 0; i < kRays; ++i) {
        Handle<KS::RaycastAction> ray = scene.Make<KS::RaycastAction>();
        ray->GetFrom()->SetValue(scene.Objects()[size_t(RayFrom(i))]->GetIdentifier());
        ray->GetTarget()->SetValue(scene.Objects()[size_t(RayTo(i))]->GetIdentifier());
        rays.push_back(ray);
    }
    for (auto _ : state) {
        for (const Handle<KS::RaycastAction>& ray : rays) {
            ray->Run();
        }
        benchmark::DoNotOptimize(rays.back()->GetHitX().Get(scene.Pool()));
    }
    state.SetItemsProcessed(state.iterations() * kRays * kObjects);
}
BENCHMARK(BM_RaycastsThroughBounds)->Unit(benchmark::kMillisecond);

// The floor: each segment against every world polygon, the nearest crossing kept.
void BM_RaycastFloor(benchmark::State& state)
{
    SensingScene scene;
    const std::vector<Region> bounds = scene.WorldBounds();
    std::vector<Vector2> positions;
    for (const Handle<GameObject>& object : scene.Objects()) {
        positions.push_back(object->GetPosition());
    }
    for (auto _ : state) {
        float total = 0.0f;
        for (int32_t ray = 0; ray < kRays; ++ray) {
            const Vector2 p0 = positions[size_t(RayFrom(ray))];
            const Vector2 p1 = positions[size_t(RayTo(ray))];
            float best = -1.0f;
            for (size_t i = 0; i < bounds.size(); ++i) {
                Vector2 crossing;
                if (int32_t(i) != RayFrom(ray) && bounds[i].IntersectsLineSegment(p0, p1, crossing)) {
                    const float distance = (crossing - p0).LengthSquared();
                    if (best < 0.0f || distance < best) {
                        best = distance;
                    }
                }
            }
            total += best;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRays * kObjects);
}
BENCHMARK(BM_RaycastFloor)->Unit(benchmark::kMillisecond);

} // namespace
