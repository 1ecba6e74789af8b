// Spawning 10,000 (and 1,000 and 20,000, to show how it grows) snippet instances in one
// frame through the spawn action and destroying them in the next (the frame in
// which each is put into place), each frame's share counted apart,
// beside two floors: the same objects copied with the object-tree copy in one
// frame, added to the scene and removed in the next, freed after the frames or
// in the removing frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/DestroyObjectAction.h"
#include "actions/SpawnSnippetAction.h"
#include "app/RegisterTypes.h"
#include "assets/AssetDatabase.h"
#include "data/GameObjectReference.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/SceneTestSupport.h"
#include "scene/SnippetAsset.h"
#include "scene/SnippetContent.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr const char* kSnippetPath = "Snippets/Crate.snip";

// A running player scene whose first processor runs a step the benchmark
// sets, inside the frame as a game's scripts run; and a snippet of a crate
// with a lid and a label.
struct SpawnScene {
    SceneTest::SceneTestRoot root{KS::AppRoot::kModePlayer};
    Handle<KS::ActionMonitor> monitor;
    Handle<KS::Scene> scene;
    Handle<SceneTest::RecordingProcessor> host;
    Handle<KS::SnippetAsset> snippet;

    SpawnScene()
    {
        KS::RegisterTypes();
        monitor = root.Make<KS::ActionMonitor>();
        root.Root().Set<KS::ActionMonitor>(monitor);
        scene = root.MakeCurrentScene();
        host = root.AddRecorder(*scene, KS::ComponentProcessor::kPhaseLogic, 0, "Host", nullptr);
        root.AddObject(*scene)->GetName()->Set("Ground");

        // Layers as a scene saves them: the crate in front of its lid and label.
        Handle<GameObject> crate = root.Make<GameObject>();
        crate->SetLayer(2);
        for (const char* part : {"Lid", "Label"}) {
            Handle<GameObject> child = root.Make<GameObject>();
            child->GetName()->Set(part);
            child->SetParent(crate, -1);
            child->SetLayer(crate->GetChildCount() - 1);
        }
        snippet = root.Root().Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::SnippetAsset>(kSnippetPath);
        snippet->ArchiveObjectHierarchy(crate);
        for (const Handle<GameObject>& child : std::vector<Handle<GameObject>>(crate->GetChildren())) {
            child->BreakFromHierarchy();
        }
        crate->BreakFromHierarchy();
    }
    // Runs step inside the next frame; adds the frame's seconds to spent.
    void FrameWith(std::function<void()> step, double& spent) const
    {
        const auto start = std::chrono::steady_clock::now();
        host->mStep = std::move(step);
        scene->RunFrame();
        host->mStep = nullptr;
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Each frame's milliseconds per iteration beside the total.
void ReportFrames(benchmark::State& state, int instances, double first, double second)
{
    state.counters["instances"] = instances;
    state.counters["frame1_ms"] = first * 1000.0 / double(state.iterations());
    state.counters["frame2_ms"] = second * 1000.0 / double(state.iterations());
}

void BM_SpawnAndDestroySnippets(benchmark::State& state)
{
    const int kInstances = int(state.range(0));
    SpawnScene game;
    std::vector<Handle<KS::ActionSequence>> scripts;
    scripts.reserve(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        Handle<KS::ActionSequence> script = game.root.Make<KS::ActionSequence>();
        Handle<KS::SpawnSnippetAction> spawn = KS::HandleCast<KS::SpawnSnippetAction>(script->AddAction('ATSS'));
        spawn->SetSnippetPath(kSnippetPath);
        spawn->GetPositionX() = KS::ValueReference(double(i % 100) * 10.0);
        Handle<KS::DestroyObjectAction> destroy = KS::HandleCast<KS::DestroyObjectAction>(script->AddAction('KILO'));
        destroy->GetTarget()->SetValue(KS::GameObjectReference::kCurrentObject);
        scripts.push_back(script);
    }
    const int32_t objectsBefore = game.scene->GetObjectCount();
    double spawning = 0.0;
    double placing = 0.0;
    for (auto _ : state) {
        game.FrameWith(
            [&] {
                for (const Handle<KS::ActionSequence>& script : scripts) {
                    game.monitor->RunAction(script, "", Handle<GameObject>(), KS::kDebugTagClick);
                }
            },
            spawning);
        game.FrameWith(nullptr, placing);
    }
    if (game.scene->GetObjectCount() != objectsBefore) {
        state.SkipWithError("the spawned objects were not all destroyed");
    }
    ReportFrames(state, kInstances, spawning, placing);
}
// At least three seconds a size: the first round touches fresh heap pages,
// which only the benchmark run first would pay, and a long run's timed
// rounds come after that trial round.
constexpr double kMinSeconds = 3.0;
BENCHMARK(BM_SpawnAndDestroySnippets)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

// The floors: the snippet's object tree unarchived with new identifiers, the
// copies added to the scene in one frame and removed in the next. The first
// keeps its roots alive and frees them after the frames, as a floor that times
// the copy and the scene's bookkeeping alone; the second lets go of them in
// the removing frame, so the copies are freed there as destroyed instances are.
void SpawnAndDestroyCopies(benchmark::State& state, bool freeInFrame)
{
    const int kInstances = int(state.range(0));
    SpawnScene game;
    const Handle<KS::Archive> archive = game.snippet->GetContent()->GetArchive();
    std::vector<Handle<GameObject>> roots;
    roots.reserve(kInstances);
    const int32_t objectsBefore = game.scene->GetObjectCount();
    double copying = 0.0;
    double removing = 0.0;
    for (auto _ : state) {
        game.FrameWith([&] {
            std::vector<Handle<GameObject>> copies;
            for (int i = 0; i < kInstances; ++i) {
                copies.clear();
                KS::UnarchiveGameObject(archive, copies, true, game.root.Pool());
                for (const Handle<GameObject>& copy : copies) {
                    game.scene->AddObject(copy);
                }
                copies.front()->SetLocalPosition({float(i % 100) * 10.0f, 0.0f});
                roots.push_back(copies.front());
            }
        }, copying);
        game.FrameWith([&] {
            for (const Handle<GameObject>& root : roots) {
                game.scene->RemoveObject(root);
            }
            if (freeInFrame) {
                roots.clear();  // the scene's removal list now holds the last handles
            }
        }, removing);
        roots.clear();
    }
    if (game.scene->GetObjectCount() != objectsBefore) {
        state.SkipWithError("the copies were not all removed");
    }
    ReportFrames(state, kInstances, copying, removing);
}

void BM_SpawnAndDestroySnippetsFloor(benchmark::State& state)
{
    SpawnAndDestroyCopies(state, false);
}
BENCHMARK(BM_SpawnAndDestroySnippetsFloor)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

void BM_SpawnAndDestroySnippetsFreeingFloor(benchmark::State& state)
{
    SpawnAndDestroyCopies(state, true);
}
BENCHMARK(BM_SpawnAndDestroySnippetsFreeingFloor)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

} // namespace
