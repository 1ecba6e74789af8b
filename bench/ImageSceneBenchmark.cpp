// One frame of a player scene of N moving images (1,000, 10,000 and 50,000):
// every object moves, then Scene::RunFrame runs every processor, the image
// processor draws one record per image and the render context sorts them and
// hands them to a host that only looks at them. Beside it, the floor of the
// same run: one plain loop that moves the same images and writes their quads
// into one vertex buffer and their records into one draw list.
// The same scene is also drawn at 1280 x 720 on headless OpenGL through the
// render system, beside the floor of the graphics layer: the same quads in
// one vertex buffer drawn with one call (see MeasureBesideFloor).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessStage.h"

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

constexpr float kDelta = 1.0f / 60.0f;
constexpr int32_t kSheetSide = 32;
constexpr float kStageWidth = 1280.0f;
constexpr float kStageHeight = 720.0f;

// Where image i is at frame t: a small circle around its place in a grid over the stage.
void PlaceOf(int32_t i, int32_t count, int32_t t, float& x, float& y)
{
    const int32_t columns = int32_t(std::sqrt(float(count))) + 1;
    const float angle = float(t + i) * 0.05f;
    x = float(i % columns) * kStageWidth / float(columns) - kStageWidth / 2 + 4.0f * std::cos(angle);
    y = float(i / columns) * kStageHeight / float(columns) - kStageHeight / 2 + 4.0f * std::sin(angle);
}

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

// A player root whose current scene holds count image objects sharing one sheet.
class ImageScene {
public:
    ImageScene(int32_t count, bool withDevice) : mBuilder(KS::AppRoot::kModePlayer), mCount(count)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(kDelta);
        mBuilder.Add<KS::InputManager>();
        if (withDevice) {
            mBuilder.Add<KS::Device>();
        }
        mBuilder.Add<KS::Project>();
        mBuilder.Add<KS::RenderContext>();
        KS::SceneManager& manager = *mBuilder.Add<KS::SceneManager>();
        KS::Handle<KS::SceneAsset> asset = mBuilder.Make<KS::SceneAsset>();
        KS::Handle<KS::Archive> file = mBuilder.Make<KS::Archive>();
        const uint8_t version[4] = {1, 0, 0, 0};
        file->Add('SVER', -1, version, sizeof(version), true);
        KS::ByteBuffer bytes = file->Encode();
        asset->DecodeRawData(bytes);
        manager.ConstructScene(asset);
        manager.SelectScene(asset);
        mScene = manager.GetCurrentScene();

        mSheet = mBuilder.Make<KS::ImageAsset>();
        mSheet->SetRawData(new uint8_t[kSheetSide * kSheetSide * 4](), kSheetSide, kSheetSide, 4);
        for (int32_t i = 0; i < count; ++i) {
            KS::Handle<KS::GameObject> object = mBuilder.Make<KS::GameObject>();
            object->AddComponent<KS::RenderImageComponent>()->SetImage(mSheet);
            mScene->AddObject(object);
            mObjects.push_back(object);
        }
    }
    ~ImageScene()
    {
        mObjects.clear();
        mScene.Clear();
    }

    bool Valid() const { return mScene.Valid(); }
    int32_t Pool() const { return mBuilder.Pool(); }
    int32_t Frame() const { return mFrame; }
    // The sheet's texture as the render context obtained it.
    int32_t SheetTexture() { return mBuilder.Root().Get<KS::RenderContext>()->GetTextureHandle(mSheet); }

    void RunFrame()
    {
        for (int32_t i = 0; i < mCount; ++i) {
            float x, y;
            PlaceOf(i, mCount, mFrame, x, y);
            mObjects[size_t(i)]->SetLocalPosition({x, y});
        }
        ++mFrame;
        mScene->RunFrame();
    }

private:
    TestRootBuilder mBuilder;
    int32_t mCount;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<KS::ImageAsset> mSheet;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
    int32_t mFrame = 0;
};

void BM_MovingImageScene(benchmark::State& state)
{
    HostThatLooks host;
    ImageScene scene(int32_t(state.range(0)), false);
    if (!scene.Valid()) {
        state.SkipWithError("no current scene");
        return;
    }
    scene.RunFrame();
    for (auto _ : state) {
        scene.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MovingImageScene)->Arg(1000)->Arg(10000)->Arg(50000)->ArgName("images")->Unit(benchmark::kMicrosecond);

// The floor: the same images moved and written as quads and records by one plain loop.
void BM_MovingImageFloor(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    std::vector<KS::RenderContext::Vertex> vertices(size_t(count) * 6);
    std::vector<Mesh> records(static_cast<size_t>(count));
    constexpr float h = kSheetSide / 2.0f;
    int32_t frame = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i) {
            float x, y;
            PlaceOf(i, count, frame, x, y);
            KS::RenderContext::Vertex* out = &vertices[size_t(i) * 6];
            out[0] = {-h, -h, 0, 1, 1, 1, 1, 1};
            out[1] = {-h, h, 0, 0, 1, 1, 1, 1};
            out[2] = {h, h, 1, 0, 1, 1, 1, 1};
            out[3] = out[0];
            out[4] = out[2];
            out[5] = {h, -h, 1, 1, 1, 1, 1, 1};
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
}
BENCHMARK(BM_MovingImageFloor)->Arg(1000)->Arg(10000)->Arg(50000)->ArgName("images")->Unit(benchmark::kMicrosecond);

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
    auto pathFrame = [&] {
        stage->BeginFrame();
        scene.RunFrame();
        stage->EndFrame();
    };
    pathFrame();
    const int32_t texture = scene.SheetTexture();
    // The stage's origin is the image's centre.
    auto floorFrame = [&] {
        const int32_t frame = scene.Frame();
        return stage->FloorFrame(count, float(kSheetSide), texture, [frame, count](int64_t i, float& x, float& y) {
            PlaceOf(int32_t(i), count, frame, x, y);
            x += kStageWidth / 2;
            y += kStageHeight / 2;
        });
    };
    KSBench::MeasureBesideFloor(state, *stage, pathFrame, floorFrame);
    state.SetItemsProcessed(state.iterations() * count);
    KS::PopCurrentPool();
}
BENCHMARK(BM_MovingImageSceneBesideOneDrawCall)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("images")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
