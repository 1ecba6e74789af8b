// One frame of a player scene of 100 text boxes of 500 characters each, all
// typing out at once (a character a frame), drawn at 1280 x 720 on headless
// OpenGL through the render system: Scene::RunFrame lays out and types, the
// text processor writes the glyph quads and their records, and the render
// system draws them. Beside it, the floor of the same run (see
// MeasureBesideFloor): the glyph quads the path last drew, written into one
// vertex buffer and drawn with one call from the same atlas. The frames are
// fixed in number so the boxes are still typing when the measure ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "HeadlessStage.h"

#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "assets/FontAsset.h"
#include "components/TextComponent.h"
#include "core/Archive.h"
#include "core/JobManager.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "data/TextDatabaseManager.h"
#include "data/ValueReference.h"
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
constexpr int32_t kBoxes = 100;
constexpr int32_t kCharacters = 500;
constexpr float kStageWidth = 1280.0f;
constexpr float kStageHeight = 720.0f;
constexpr int32_t kMeasuredFrames = 300;

// 500 characters of words, different in each box.
std::string Passage(int32_t box)
{
    static const char* const kWords[] = {"lamp", "window", "road", "village", "map", "table", "old", "low", "night"};
    std::string text;
    for (uint32_t word = uint32_t(box); text.size() < size_t(kCharacters); word = word * 7u + 3u) {
        text += kWords[word % 9u];
        text += ' ';
    }
    text.resize(size_t(kCharacters));
    return text;
}

// A player root on a 1280 x 720 stage whose scene holds the text boxes, in a
// 10 x 10 grid of overlapping boxes, in DejaVu Sans from the sample project.
class TextBoxScene {
public:
    TextBoxScene() : mBuilder(KS::AppRoot::kModePlayer)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(kDelta);
        mBuilder.Add<KS::InputManager>();
        mBuilder.Add<KS::Device>();
        // Font atlases are built by jobs, which finish inside Update.
        mBuilder.Add<KS::JobManager>();
        KS::Project& project = *mBuilder.Add<KS::Project>();
        project.SetViewportSize({kStageWidth, kStageHeight});
        project.SyncViewportToDevice();
        mBuilder.AddStorage();
        KS::Handle<KS::AssetDatabase> assets = mBuilder.AddAssetDatabase(KS_SAMPLE_PROJECT "/");
        // As in a player's root: the atlases are built for the text database's characters too.
        mBuilder.Add<KS::TextDatabaseManager>();
        mBuilder.Add<KS::RenderContext>();
        mScene = KSBench::SelectEmptyScene(mBuilder);
        mFont = assets->LoadAsset<KS::FontAsset>("Fonts/DejaVuSans.ttf", true);
        if (!mScene.Valid() || !mFont.Valid() || !mFont->Loaded()) {
            return;
        }
        for (int32_t i = 0; i < kBoxes; ++i) {
            KS::Handle<KS::GameObject> object = mBuilder.Make<KS::GameObject>();
            KS::Handle<KS::TextComponent> box = object->AddComponent<KS::TextComponent>();
            mScene->AddObject(object);
            object->SetLocalPosition({float(i % 10) * 112.0f - 500.0f, float(i / 10) * 64.0f - 290.0f});
            box->SetFont(mFont);
            box->SetFontSize(8);
            box->SetTextBoxSize({256.0f, 144.0f});
            box->SetTypeOut(true);
            // Shorter than a frame: a character every frame.
            box->GetKeystrokeDelay() = KS::ValueReference(0.01);
            box->SetTextDynamic(Passage(i).c_str());
            mBoxes.push_back(box);
        }
    }
    ~TextBoxScene()
    {
        mBoxes.clear();
        mScene.Clear();
    }

    bool Valid() const { return !mBoxes.empty(); }
    int32_t Pool() const { return mBuilder.Pool(); }
    KS::RenderContext& Context() const { return *mBuilder.Root().Get<KS::RenderContext>(); }
    // A host's frame: finished jobs land, then the scene runs.
    void RunFrame()
    {
        mBuilder.Root().Get<KS::JobManager>()->Update();
        mScene->RunFrame();
    }
    // Characters shown in all boxes, and whether every box is still typing.
    int64_t Revealed() const
    {
        int64_t revealed = 0;
        for (const KS::Handle<KS::TextComponent>& box : mBoxes) {
            revealed += box->GetRevealedCount();
        }
        return revealed;
    }
    bool AllTyping() const
    {
        for (const KS::Handle<KS::TextComponent>& box : mBoxes) {
            if (box->CurrentPageComplete()) {
                return false;
            }
        }
        return true;
    }

private:
    TestRootBuilder mBuilder;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<KS::FontAsset> mFont;
    std::vector<KS::Handle<KS::TextComponent>> mBoxes;
};

void BM_TypingTextBoxesBesideOneDrawCall(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<KSBench::HeadlessStage> stage = KSBench::HeadlessStage::Create(error);
    if (stage == nullptr) {
        state.SkipWithError(("no headless OpenGL: " + error).c_str());
        return;
    }
    TextBoxScene scene;
    KS::PushCurrentPool(scene.Pool());
    if (!scene.Valid() || !stage->Attach(scene.Pool())) {
        KS::PopCurrentPool();
        state.SkipWithError("no text boxes (no font?) or no player image");
        return;
    }
    // The glyph records the path last drew, which the floor draws again.
    std::vector<Mesh> drawn;
    auto runPath = [&] {
        stage->BeginFrame();
        scene.RunFrame();
        drawn = scene.Context().GetDrawList();
        stage->EndFrame();
    };
    runPath();
    const int64_t first = scene.Revealed();
    runPath();
    if (scene.Revealed() <= first || drawn.empty()) {
        KS::PopCurrentPool();
        state.SkipWithError("the boxes do not type out");
        return;
    }
    const int32_t atlas = drawn.front().textureId;
    auto runFloor = [&] {
        int64_t count = 0;
        for (const Mesh& mesh : drawn) {
            count += mesh.textureId == atlas && mesh.vertexCount > 0 ? mesh.vertexCount : 0;
        }
        const KS::RenderContext::Vertex* vertices = scene.Context().GetVertexArray().data();
        // The stage's origin is its centre; the floor draws in pixels from the bottom-left corner.
        return stage->FloorVertices(count, atlas, [&](KS::RenderContext::Vertex* out) {
            for (const Mesh& mesh : drawn) {
                if (mesh.textureId != atlas || mesh.vertexCount <= 0) {
                    continue;
                }
                const KS::RenderContext::Vertex* in = vertices + mesh.vertexOffset;
                for (int32_t v = 0; v < mesh.vertexCount; ++v, ++out) {
                    *out = in[v];
                    out->x = in[v].x + mesh.x + kStageWidth / 2;
                    out->y = in[v].y + mesh.y + kStageHeight / 2;
                }
            }
        });
    };
    const size_t records = drawn.size();
    KSBench::MeasureBesideFloor(state, *stage, runPath, runFloor);
    if (!scene.AllTyping()) {
        state.SkipWithError("a box finished typing before the measure ended");
    }
    state.counters["records"] = double(records);
    state.counters["revealed_per_box"] = double(scene.Revealed()) / kBoxes;
    state.counters["record_ratio"] =
        state.counters["floor_record_ms"] > 0.0 ? state.counters["path_record_ms"] / state.counters["floor_record_ms"] : 0.0;
    KS::PopCurrentPool();
}
BENCHMARK(BM_TypingTextBoxesBesideOneDrawCall)
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
