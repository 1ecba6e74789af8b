// One frame, and one load, of a scene of 10,000 game objects in a player root.
// Both grow as the processors and the object records get their work.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "assets/Project.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "input/InputManager.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {

constexpr int32_t kObjectCount = 10000;

// A player root with what a scene frame reads of it.
class PlayerRoot {
public:
    PlayerRoot()
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        mPool = tracker->CreatePool();
        mRoot = tracker->CreateObject<KS::AppRoot>(mPool);
        mRoot->SetMode(KS::AppRoot::kModePlayer);
        mRoot->Set<KS::TimeManager>(tracker->CreateObject<KS::TimeManager>(mPool));
        mRoot->Get<KS::TimeManager>()->SetFixedDelta(1.0f / 60.0f);
        mRoot->Set<KS::InputManager>(tracker->CreateObject<KS::InputManager>(mPool));
        mRoot->Set<KS::Project>(tracker->CreateObject<KS::Project>(mPool));
        mRoot->Set<KS::RenderContext>(tracker->CreateObject<KS::RenderContext>(mPool));
    }
    ~PlayerRoot()
    {
        mRoot.Clear();
        KS::AppRoot::DeleteInstance(mPool);
    }
    PlayerRoot(const PlayerRoot&) = delete;
    PlayerRoot& operator=(const PlayerRoot&) = delete;

    int32_t Pool() const { return mPool; }

private:
    int32_t mPool = 0;
    KS::Handle<KS::AppRoot> mRoot;
};

void BM_SceneFrame(benchmark::State& state)
{
    PlayerRoot root;
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(root.Pool()));
    for (int32_t i = 0; i < kObjectCount; ++i) {
        scene->AddObject(KS::Handle<KS::GameObject>(tracker->CreateObject<KS::GameObject>(root.Pool())));
    }
    for (auto _ : state) {
        scene->RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad(benchmark::State& state)
{
    PlayerRoot root;
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Archive> archive;
    {
        KS::Handle<KS::Scene> source(tracker->CreateObject<KS::Scene>(root.Pool()));
        for (int32_t i = 0; i < kObjectCount; ++i) {
            source->AddObject(KS::Handle<KS::GameObject>(tracker->CreateObject<KS::GameObject>(root.Pool())));
        }
        archive = source->Serialize(false);
    }
    for (auto _ : state) {
        KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(root.Pool()));
        scene->Deserialize(archive);
        benchmark::DoNotOptimize(scene->GetObjectCount());
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

} // namespace
