// The editor's stage under the mouse, each beside a floor in the same run:
// - one Option-snapping drag event of a selected object among 10,000 others
//   (floor: a plain loop reading the same objects' world bounds from the
//   scene's transform cache); goal at most 2x;
// - one mask preview frame on a 2048 x 2048 image whose backdrop fills it
//   (floor: a memcpy of its pixels plus a plain loop comparing each pixel with
//   the picked colour); goal at most 3x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "editor/MaskTool.h"
#include "editor/SelectionManager.h"
#include "scene/GameObject.h"
#include "scene/GameObjectTransformCache.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/StageInput.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kObjects = 10000;
constexpr int kSide = 2048;
constexpr uint32_t kBackdrop = 0xFF30A0F0u;

KS::Region Square(float half)
{
    KS::Region square;
    square.points = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    return square;
}

// 100 x 100 boxes on a grid, and the one dragged.
Handle<GameObject> Crowd(const EditorTestRoot& root)
{
    root.SelectEmptyScene();
    for (int i = 0; i < kObjects; ++i) {
        Handle<GameObject> box = root.AddObject("Box", float(i % 100) * 37.0f, float(i / 100) * 23.0f);
        box->SetBounds(Square(8.0f + float(i % 7)));
    }
    Handle<GameObject> dragged = root.AddObject("Dragged", 1800.0f, 1200.0f);
    dragged->SetBounds(Square(10.0f));
    root.RunFrames(1);
    return dragged;
}

void SnappingDragEvent(benchmark::State& state)
{
    EditorTestRoot root;
    Handle<GameObject> dragged = Crowd(root);
    KS::SelectionManager& selection = *root.Root().Get<KS::SelectionManager>();
    selection.SetSelection(dragged);
    StageInput::Hold(KS::kKeyOption);
    selection.DragIndividualObject(dragged, {0, 0}, false);
    float step = 1.0f;
    for (auto _ : state) {
        selection.DragSelection({step, step}, {0, 0});
        step = -step;
    }
    StageInput::Let(KS::kKeyOption);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(SnappingDragEvent)->Unit(benchmark::kMicrosecond);

void SnappingDragFloor(benchmark::State& state)
{
    EditorTestRoot root;
    Crowd(root);
    KS::Scene& scene = *root.Scene();
    KS::GameObjectTransformCache& cache = scene.GetTransformCache();
    for (auto _ : state) {
        float edges = 0.0f;
        for (const Handle<GameObject>& object : scene.GetObjects()) {
            const auto* record = cache.GetCachedTransform(object);
            edges += record->boxMin.x + record->boxMax.x + record->boxMin.y + record->boxMax.y;
        }
        benchmark::DoNotOptimize(edges);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(SnappingDragFloor)->Unit(benchmark::kMicrosecond);

// A backdrop around a small figure in the middle.
Handle<KS::ImageAsset> Poster(const EditorTestRoot& root)
{
    Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(root.Pool()));
    uint8_t* pixels = new uint8_t[size_t(kSide) * kSide * 4];
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool figure = x > 900 && x < 1100 && y > 900 && y < 1100;
            const uint32_t colour = figure ? 0xFF202020u : kBackdrop;
            std::memcpy(pixels + (size_t(y) * kSide + x) * 4, &colour, 4);
        }
    }
    image->SetRawData(pixels, kSide, kSide, 4);
    return image;
}

void MaskPreviewFrame(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    Handle<KS::ImageAsset> image = Poster(root);
    Handle<GameObject> object = root.AddObject("Poster", 0.0f, 0.0f);
    object->AddComponent<KS::RenderImageComponent>()->SetImage(image);
    object->SetBounds(Square(kSide / 2.0f));
    KS::MaskTool mask;
    mask.Press(object, {-1000.0f, 1000.0f});
    // Far enough that the tolerance reaches 20 and stays there.
    const KS::Vector2 mouse{-980.0f, 1000.0f};
    for (int frame = 0; frame < 25; ++frame) {
        mask.Preview(mouse);
    }
    for (auto _ : state) {
        mask.Preview(mouse);
    }
    mask.Abandon();
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(MaskPreviewFrame)->Unit(benchmark::kMillisecond);

void MaskPreviewFloor(benchmark::State& state)
{
    EditorTestRoot root;
    Handle<KS::ImageAsset> image = Poster(root);
    const size_t bytes = size_t(kSide) * kSide * 4;
    std::vector<uint8_t> saved(image->GetImage(0).pixels, image->GetImage(0).pixels + bytes);
    uint8_t* pixels = image->GetImage(0).pixels;
    for (auto _ : state) {
        std::memcpy(pixels, saved.data(), bytes);
        size_t matching = 0;
        for (size_t p = 0; p < bytes; p += 4) {
            uint32_t colour;
            std::memcpy(&colour, pixels + p, 4);
            matching += (colour & 0x00FFFFFFu) == (kBackdrop & 0x00FFFFFFu);
        }
        benchmark::DoNotOptimize(matching);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(MaskPreviewFloor)->Unit(benchmark::kMillisecond);

} // namespace
