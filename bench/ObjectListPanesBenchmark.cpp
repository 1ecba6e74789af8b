// The Objects and Layers panes' frames over 100,000 objects, flat and as
// 1,000 parents of 99 children in 100 layer groups, beside a floor of
// 100,000 plain Selectable rows drawn through ImGui's clipper in the same
// window: a steady frame, and the frames after a rename, a filter keystroke
// and a first load, each of which rebuilds the pane's rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/UndoCommands.h"
#include "panes/LayersPane.h"
#include "panes/ObjectsPane.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kParents = 1000;
constexpr int kGroups = 100;
const ImVec2 kWindowSize(300.0f, 700.0f);

// An editor root holding the objects, and a driver whose one window shows
// whichever pane (or the floor) the benchmark draws.
class PaneBench {
public:
    explicit PaneBench(bool tree) : mTree(tree)
    {
        mRoot.SelectEmptyScene();
        char name[32];
        KS::Handle<KS::GameObject> parent;
        for (int i = 0; i < kObjects; ++i) {
            std::snprintf(name, sizeof name, "Object %d", i);
            KS::Handle<KS::GameObject> object = mRoot.AddObject(name, float(i % 1000), float(i / 1000));
            if (!tree) {
                continue;
            }
            const int family = i / (kObjects / kParents);
            std::snprintf(name, sizeof name, "Group %d", family % kGroups);
            object->SetLayerPath(name);
            if (i % (kObjects / kParents) == 0) {
                parent = object;
            } else {
                object->SetParent(parent, -1);
            }
        }
        mRoot.RunFrames(1);
    }

    bool IsTree() const { return mTree; }
    // The window shows the pane from now on; null shows the floor's rows.
    void Show(KS::Pane* pane)
    {
        mDriver.SetUI([pane] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(kWindowSize);
            ImGui::Begin("Pane");
            if (pane != nullptr) {
                KS::EditorUIFrameParameters parameters;
                pane->UpdatePane(parameters);
            } else {
                DrawFloor();
            }
            ImGui::End();
        });
    }
    UITestDriver& Driver() { return mDriver; }
    static uint64_t FirstId()
    {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        return count > 0 ? records[0].id : 0;
    }

private:
    // The floor: as many plain rows through the clipper.
    static void DrawFloor()
    {
        ImGuiListClipper clipper;
        clipper.Begin(kObjects);
        char label[32];
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                std::snprintf(label, sizeof label, "Object %d", i);
                ImGui::Selectable(label);
            }
        }
    }

    bool mTree = false;
    EditorTestRoot mRoot;
    UITestDriver mDriver;
};

// One scene at a time: its root is the current one the commands act on.
PaneBench& Bench(bool tree)
{
    static std::unique_ptr<PaneBench> bench;
    if (bench == nullptr || bench->IsTree() != tree) {
        bench.reset();
        bench = std::make_unique<PaneBench>(tree);
    }
    return *bench;
}

void BM_ClipperFloor(benchmark::State& state)
{
    PaneBench& bench = Bench(false);
    bench.Show(nullptr);
    bench.Driver().Frames(2);
    for (auto _ : state) {
        bench.Driver().Frame();
    }
}
BENCHMARK(BM_ClipperFloor)->Unit(benchmark::kMicrosecond);

// What the frame does: 0 steady, 1 after a rename, 2 after a filter keystroke, 3 a pane's first frame.
enum Step : int { kSteady, kRename, kFilter, kFirst };

template <typename PaneType>
void PaneFrames(benchmark::State& state, const char* title)
{
    const bool tree = state.range(0) != 0;
    const Step step = Step(state.range(1));
    PaneBench& bench = Bench(tree);
    auto pane = std::make_unique<PaneType>(title, 0);
    bench.Show(pane.get());
    bench.Driver().Frames(2);
    const uint64_t renamed = PaneBench::FirstId();
    if (renamed == 0) {
        state.SkipWithError("no objects listed");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        if (step == kRename) {
            ObjectInfo info;
            DescribeObject(&info, renamed);
            const std::string name = "Object 0 " + std::to_string(turn % 2);
            info.name = name.c_str();
            UpdateObjectInfo(renamed, info);
            CloseUndoCheckpoint();
        } else if (step == kFilter) {
            pane->SetFilter(turn % 2 == 0 ? "Object 9" : "Object 99");
        } else if (step == kFirst) {
            state.PauseTiming();
            pane = std::make_unique<PaneType>(title, 0);
            bench.Show(pane.get());
            state.ResumeTiming();
        }
        bench.Driver().Frame();
    }
    bench.Show(nullptr);
}

void BM_ObjectsPane(benchmark::State& state)
{
    PaneFrames<KS::ObjectsPane>(state, "Objects");
}
void BM_LayersPane(benchmark::State& state)
{
    PaneFrames<KS::LayersPane>(state, "Layers");
}
// Arguments: tree (0 flat, 1 parents in groups), step.
BENCHMARK(BM_ObjectsPane)->ArgsProduct({{0, 1}, {kSteady, kRename, kFilter, kFirst}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayersPane)->ArgsProduct({{0, 1}, {kSteady, kRename, kFilter, kFirst}})->Unit(benchmark::kMicrosecond);

} // namespace
