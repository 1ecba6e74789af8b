// The editor's stage overlays, each beside a floor in the same run:
// - one editor frame that steps the zoom, over 10,000 and 100,000 objects
//   with bounds outlines, 10 of them selected (floor: the same frame at an
//   unchanged zoom); goal at most 1.5x;
// - one editor frame that pans with the rulers and the grid shown on a
//   100,000 x 100,000 stage with grid units 10 (floor: the same pan with
//   neither shown); goal at most 2x.
#include <benchmark/benchmark.h>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/ProjectSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "components/RenderBoundsComponent.h"
#include "input/CameraManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kSelected = 10;

KS::Region Square(float half)
{
    KS::Region square;
    square.points = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    return square;
}

// Boxes with outlines on a grid, the first ten selected, the outlines built once.
void Crowd(const EditorTestRoot& root, int64_t count)
{
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    root.SelectEmptyScene();
    SetWindowSize(1280, 720);
    for (int64_t i = 0; i < count; ++i) {
        Handle<GameObject> box = root.AddObject("Box", float(i % 300) * 37.0f, float(i / 300) * 23.0f);
        box->SetBounds(Square(8.0f + float(i % 7)));
        box->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
        if (i < kSelected) {
            AddSelected(box->GetUniqueID());
        }
    }
    SetSelectionTool();
    root.RunFrames(2);
}

// zoomStep: every frame zooms in or back out by a step, else the zoom stays.
void ZoomFrame(benchmark::State& state, bool zoomStep)
{
    EditorTestRoot root;
    Crowd(root, state.range(0));
    KS::CameraManager& camera = *root.Root().Get<KS::CameraManager>();
    float zoom = 1.0f;
    for (auto _ : state) {
        if (zoomStep) {
            zoom = zoom == 1.0f ? 1.25f : 1.0f;
            camera.SetZoom(zoom);
        }
        root.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ZoomStepFrame(benchmark::State& state)
{
    ZoomFrame(state, true);
}
BENCHMARK(ZoomStepFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void UnchangedZoomFrameFloor(benchmark::State& state)
{
    ZoomFrame(state, false);
}
BENCHMARK(UnchangedZoomFrameFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every frame pans by a few units across a huge stage.
void PanFrame(benchmark::State& state, bool shown)
{
    EditorTestRoot root;
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    root.SelectEmptyScene();
    SetWindowSize(1280, 720);
    SetViewportSize(100000, 100000);
    KS::Project& project = *root.Root().Get<KS::Project>();
    project.mGridUnits = 10;
    SetRulersVisible(shown ? 1 : 0);
    SetGridVisible(shown ? 1 : 0);
    KS::CameraManager& camera = *root.Root().Get<KS::CameraManager>();
    root.RunFrames(2);
    float x = 0.0f;
    for (auto _ : state) {
        x = x == 0.0f ? 7.0f : 0.0f;
        camera.SetPan({x, 3.0f});
        root.RunFrames(1);
    }
    // What the shown frame builds: the rulers' and the grid's vertices, against none.
    state.counters["vertices"] = double(root.Root().Get<KS::RenderContext>()->GetVertexArray().size());
}

void PanFrameWithRulersAndGrid(benchmark::State& state)
{
    PanFrame(state, true);
}
BENCHMARK(PanFrameWithRulersAndGrid)->Unit(benchmark::kMicrosecond);

void PanFrameFloor(benchmark::State& state)
{
    PanFrame(state, false);
}
BENCHMARK(PanFrameFloor)->Unit(benchmark::kMicrosecond);

} // namespace
