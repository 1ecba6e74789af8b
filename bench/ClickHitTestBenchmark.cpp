// Hit testing the mouse once per frame over 1,000, 10,000 and 50,000
// clickables of a player scene, as the click processor does, beside the
// floor: a plain loop testing the point against the same world bounds
// polygons, kept in one array.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "components/ClickableComponent.h"
#include "components/MouseTargetFinder.h"
#include "core/ObjectTracker.h"
#include "core/Region.h"
#include "core/TimeManager.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int32_t kColumns = 250;
constexpr float kSpacing = 4.0f;

// A player scene of count clickable squares in a grid, on layers that vary.
class ClickableGrid {
public:
    explicit ClickableGrid(int32_t count) : mBuilder(KS::AppRoot::kModePlayer)
    {
        KS::RegisterTypes();
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::InputManager>();
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        mScene = KS::Handle<KS::Scene>(tracker->CreateObject<KS::Scene>(mBuilder.Pool()));
        const KS::Region square{{{-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}}};
        for (int32_t i = 0; i < count; ++i) {
            KS::Handle<KS::GameObject> object(tracker->CreateObject<KS::GameObject>(mBuilder.Pool()));
            object->SetLocalPosition({float(i % kColumns) * kSpacing, float(i / kColumns) * kSpacing});
            object->SetBounds(square);
            object->SetLayer(i % 7);
            object->AddComponent<KS::ClickableComponent>();
            mScene->AddObject(object);
            mWorldBounds.push_back(object->LocalToWorldSpace(square));
        }
    }

    const KS::Scene& Scene() const { return *mScene; }
    const KS::InputManager& Input() const { return *mBuilder.Root().Get<KS::InputManager>(); }
    KS::TimeManager& Time() const { return *mBuilder.Root().Get<KS::TimeManager>(); }
    const std::vector<KS::Region>& WorldBounds() const { return mWorldBounds; }
    // Over one square near the middle of the grid.
    KS::Vector2 Point() const { return {float(kColumns / 2) * kSpacing + 0.5f, 10.0f * kSpacing + 0.5f}; }

private:
    TestRootBuilder mBuilder;
    KS::Handle<KS::Scene> mScene;
    std::vector<KS::Region> mWorldBounds;
};

void BM_ClickHitTest(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    ClickableGrid grid(count);
    KS::MouseTargetFinder finder;
    for (auto _ : state) {
        // Each pick is a frame of its own, as in a running game.
        grid.Time().AdvanceFrameButNotTime();
        KS::Handle<KS::GameObject> target = finder.Find(grid.Scene(), grid.Point(), &grid.Input());
        benchmark::DoNotOptimize(target.Get());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ClickHitTest)->Arg(1000)->Arg(10000)->Arg(50000)->ArgName("clickables")->Unit(benchmark::kMicrosecond);

// The floor: the point against every world bounds polygon, nothing else.
void BM_ClickHitTestFloor(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    ClickableGrid grid(count);
    const KS::Vector2 point = grid.Point();
    for (auto _ : state) {
        int32_t hits = 0;
        for (const KS::Region& bounds : grid.WorldBounds()) {
            hits += bounds.PointInRegion(point) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ClickHitTestFloor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("clickables")
    ->Unit(benchmark::kMicrosecond);

} // namespace
