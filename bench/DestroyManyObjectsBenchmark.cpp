// Destroying many objects that carry a component in one frame (1,000, 10,000
// and 20,000, to show how it grows), beside the floor: the same frame
// destroying as many objects without components. The gap is the processors'
// share of the removal, which must grow with the count and not faster. A
// third case destroys as many objects as the children of one parent, which
// alone is destroyed: its children must leave as cheaply as the floor's objects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "scene/SceneTestSupport.h"

namespace {

using KS::GameObject;
using KS::Handle;

enum class Layout { kMarked, kPlain, kUnderOneParent };

void DestroyInOneFrame(benchmark::State& state, Layout layout)
{
    const bool marked = layout == Layout::kMarked;
    const int kObjects = int(state.range(0));
    SceneTest::SceneTestRoot root{KS::AppRoot::kModePlayer};
    const Handle<KS::Scene> scene = root.MakeCurrentScene();
    const Handle<SceneTest::RecordingProcessor> markers = root.AddRecorder(
        *scene, KS::ComponentProcessor::kPhaseSimulation, 100, "Markers", nullptr, SceneTest::kMarkerType);
    std::vector<Handle<GameObject>> objects;
    objects.reserve(size_t(kObjects));
    const Handle<SceneTest::RecordingProcessor> host =
        root.AddRecorder(*scene, KS::ComponentProcessor::kPhaseLogic, 0, "Host", nullptr);
    host->mStep = [&] {
        for (const Handle<GameObject>& object : objects) {
            scene->RemoveObject(object);
        }
        objects.clear();  // the scene's removal list holds the last handles
    };
    double destroying = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(root.AddObject(*scene, marked));
        }
        if (layout == Layout::kUnderOneParent) {
            const Handle<GameObject> parent = root.AddObject(*scene);
            for (const Handle<GameObject>& object : objects) {
                object->SetParent(parent, -1);
            }
            objects.assign(1, parent);  // the children's last handles are the scene's and the parent's
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene->RunFrame();
        destroying += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (scene->GetObjectCount() != 0 || markers->GetCount() != 0) {
        state.SkipWithError("objects or entries were left");
    }
    state.counters["objects"] = kObjects;
    state.counters["frame_ms"] = destroying * 1000.0 / double(state.iterations());
}

// The objects carry a marker, whose processor drops their entries; the floor's carry nothing.
BENCHMARK_CAPTURE(DestroyInOneFrame, WithComponents, Layout::kMarked)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DestroyInOneFrame, Floor, Layout::kPlain)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DestroyInOneFrame, UnderOneParent, Layout::kUnderOneParent)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
