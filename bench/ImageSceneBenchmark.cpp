// One frame of a player scene of N moving images (1,000, 10,000 and 50,000)
// on a 1280 x 720 stage, one unit one pixel: every sprite bounces across the
// whole stage, then Scene::RunFrame runs every processor, the image processor
// draws one record per image and the render context sorts them and hands
// them to a host that only looks at them. Beside it, the floor of the same
// run: one plain loop that moves the same sprites and writes their quads into
// one vertex buffer and their records into one draw list.
// The same scene is also drawn at 1280 x 720 on headless OpenGL through the
// render system, beside the floor of the graphics layer: the same quads in
// one vertex buffer drawn with one call (see MeasureBesideFloor). Before it
// is timed, the path's picture must equal the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessStage.h"
#include "MovingImageScene.h"

#include "app/AppRoot.h"
#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/HostCallbacks.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

namespace {

using KSBench::ImageScene;
using KSBench::kSpriteHeight;
using KSBench::kSpriteWidth;
using KSBench::PlaceOf;

// The pictures agree when no channel of any pixel differs by more than this.
constexpr int32_t kPictureTolerance = 2;

class HostThatLooks {
public:
    HostThatLooks()
    {
        KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, [](int, const Mesh* meshes, int, const float*, int) {
            benchmark::DoNotOptimize(meshes);
        });
        KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated,
                               [](int, int, const float* data, int) { benchmark::DoNotOptimize(data); });
    }
    ~HostThatLooks()
    {
        KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated, nullptr);
    }
};

void BM_MovingImageScene(benchmark::State& state)
{
    HostThatLooks host;
    ImageScene scene(int32_t(state.range(0)), false);
    if (!scene.Valid()) {
        state.SkipWithError("no current scene");
        return;
    }
    int32_t frame = 0;
    scene.RunFrame(frame++);
    for (auto _ : state) {
        scene.RunFrame(frame++);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_image"] = benchmark::Counter(double(state.iterations() * state.range(0)),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MovingImageScene)->Arg(1000)->Arg(10000)->Arg(50000)->ArgName("images")->Unit(benchmark::kMicrosecond);

// The floor: the same sprites moved and written as quads and records by one plain loop.
void BM_MovingImageFloor(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    std::vector<KS::RenderContext::Vertex> vertices(size_t(count) * 6);
    std::vector<Mesh> records(static_cast<size_t>(count));
    constexpr float w = kSpriteWidth / 2.0f, h = kSpriteHeight / 2.0f;
    int32_t frame = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i) {
            float x, y;
            PlaceOf(i, frame, x, y);
            KS::RenderContext::Vertex* out = &vertices[size_t(i) * 6];
            out[0] = {-w, -h, 0, 1, 1, 1, 1, 1};
            out[1] = {-w, h, 0, 0, 1, 1, 1, 1};
            out[2] = {w, h, 1, 0, 1, 1, 1, 1};
            out[3] = out[0];
            out[4] = out[2];
            out[5] = {w, -h, 1, 1, 1, 1, 1, 1};
            Mesh& mesh = records[size_t(i)];
            mesh.vertexOffset = i * 6;
            mesh.vertexCount = 6;
            mesh.x = x;
            mesh.y = y;
            mesh.scaleX = mesh.scaleY = 1.0f;
            mesh.layer = i;
        }
        ++frame;
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_image"] = benchmark::Counter(double(state.iterations() * count),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MovingImageFloor)->Arg(1000)->Arg(10000)->Arg(50000)->ArgName("images")->Unit(benchmark::kMicrosecond);

// The largest difference of any channel of any pixel; 256 when the sizes differ.
int32_t LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) {
        return 256;
    }
    int32_t largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::abs(int32_t(a[i]) - int32_t(b[i])));
    }
    return largest;
}

// The share of pixels that are not black.
double LitShare(const std::vector<uint8_t>& rgba)
{
    size_t lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
    }
    return rgba.empty() ? 0.0 : double(lit) / double(rgba.size() / 4);
}

// The scene's frame drawn through the render system at 1280 x 720 beside the
// same quads drawn with one call.
void BM_MovingImageSceneBesideOneDrawCall(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<KSBench::HeadlessStage> stage = KSBench::HeadlessStage::Create(error);
    if (stage == nullptr) {
        state.SkipWithError(("no headless OpenGL: " + error).c_str());
        return;
    }
    const int32_t count = int32_t(state.range(0));
    ImageScene scene(count, true);
    KS::PushCurrentPool(scene.Pool());
    if (!scene.Valid() || !stage->Attach(scene.Pool())) {
        KS::PopCurrentPool();
        state.SkipWithError("no current scene or player image");
        return;
    }
    int32_t pathFrame = 0, floorFrame = 0;
    auto runPath = [&] {
        stage->BeginFrame();
        scene.RunFrame(pathFrame++);
        stage->EndFrame();
    };
    runPath();
    const int32_t texture = scene.SpriteTexture();
    auto runFloor = [&] { return KSBench::DrawFloorFrame(*stage, count, texture, floorFrame++); };
    // The same frame drawn both ways must give the same picture. The path's
    // is a steady frame: its first ones build the meshes and the copies the
    // image processor then draws from.
    runPath();
    runPath();
    floorFrame = pathFrame;
    runPath();
    std::vector<uint8_t> pathPicture, floorPicture;
    const bool pathRead = stage->ReadImage(scene.Pool(), pathPicture);
    const bool floorDrawn = runFloor();
    if (!pathRead || !floorDrawn || !stage->ReadImage(scene.Pool(), floorPicture)) {
        KS::PopCurrentPool();
        state.SkipWithError("the pictures could not be read back");
        return;
    }
    const int32_t difference = LargestDifference(pathPicture, floorPicture);
    // Two black pictures would agree too: the sprites must show.
    const double lit = LitShare(pathPicture);
    if (lit < 0.01) {
        KS::PopCurrentPool();
        state.SkipWithError("the path's picture shows no sprites");
        return;
    }
    if (difference > kPictureTolerance) {
        KS::PopCurrentPool();
        state.SkipWithError(("the path's picture differs from the floor's by " + std::to_string(difference)).c_str());
        return;
    }
    KSBench::DrawCallbackTimer drawTimer;
    KSBench::MeasureBesideFloor(state, *stage, runPath, runFloor);
    state.SetItemsProcessed(state.iterations() * count);
    // The render system's share of the path's CPU part.
    state.counters["render_ns_per_image"] = drawTimer.MeanSeconds() * 1e9 / count;
    state.counters["picture_difference"] = double(difference);
    state.counters["picture_lit"] = lit;
    state.counters["path_ns_per_image"] = state.counters["path_ms"] * 1e6 / count;
    state.counters["path_record_ns_per_image"] = state.counters["path_record_ms"] * 1e6 / count;
    state.counters["floor_record_ns_per_image"] = state.counters["floor_record_ms"] * 1e6 / count;
    // The CPU part until the device, the scene's over the floor's.
    const double floorRecord = state.counters["floor_record_ms"];
    state.counters["record_ratio"] = floorRecord > 0.0 ? state.counters["path_record_ms"] / floorRecord : 0.0;
    KS::PopCurrentPool();
}
// Two seconds at least: on one core a pair of 50,000-image frames takes more
// than one, and a figure of a single pair moves by a tenth from run to run.
BENCHMARK(BM_MovingImageSceneBesideOneDrawCall)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("images")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseManualTime();

} // namespace
