// One inspector frame on an object of 240 reflected fields over 20
// components (ten images of 20 fields, ten paths of 4): the object read
// through DescribeObject, each component's description and live cells read
// again, the transform and the sections drawn. The floor, in the same frame
// loop: the property editor drawing the same sections from cells read once
// before the loop. Goal: within 1.3x of the floor.
#include <benchmark/benchmark.h>

#include <vector>

#include "api/ComponentFieldCommands.h"
#include "components/PathComponent.h"
#include "components/RenderImageComponent.h"
#include "panes/InspectorPane.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace {

constexpr int kPairs = 10;

uint64_t MakeObject(const EditorTestRoot& root)
{
    KS::Handle<KS::GameObject> object = root.AddObject("Inspected", 0.0f, 0.0f);
    for (int i = 0; i < kPairs; ++i) {
        object->AddComponent<KS::RenderImageComponent>();
        object->AddComponent<KS::PathComponent>();
    }
    return object->GetUniqueID();
}

// Runs the frames of one window, the given drawing inside it.
template <typename Draw>
void Frames(benchmark::State& state, Draw draw)
{
    UITestDriver driver(UITestDriver::Options{ImVec2(1280, 4000)});
    driver.SetUI([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 3990));
        ImGui::Begin("Inspector");
        draw();
        ImGui::End();
    });
    for (auto _ : state) {
        driver.Frame();
    }
}

void InspectorFrame(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const uint64_t id = MakeObject(root);
    KS::InspectorPane pane("Inspector", 1);
    Frames(state, [&] { pane.DisplayGameObjectInspector(id); });
}

void PropertyEditorFloor(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const uint64_t id = MakeObject(root);
    KS::Pane pane("Inspector", 1, true);
    std::vector<const KS::StructDescription*> descriptions;
    std::vector<KS::FieldInstance*> cells;
    for (int i = 0; i < 2 * kPairs; ++i) {
        descriptions.push_back(GetComponentDescription(id, i));
        cells.push_back(GetComponentFields(id, i));
    }
    Frames(state, [&] {
        KS::VariableField::Context context;
        context.objectID = id;
        for (int i = 0; i < 2 * kPairs; ++i) {
            pane.DisplayHeaderAndFieldInstances(context, descriptions[size_t(i)], cells[size_t(i)], i);
        }
    });
}

BENCHMARK(InspectorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PropertyEditorFloor)->Unit(benchmark::kMicrosecond);

} // namespace
