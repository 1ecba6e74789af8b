// The action panes' frames. An action editor on a sequence of 2,000 open
// actions scrolled to the middle, beside a floor drawing only the rows the
// editor shows there, each as one CollapsingHeader and its fields as plain
// ImGui widgets in one child window of the same size (goal 2x, under
// 16.7 ms). The action palette's frame with every type collapsed, beside one
// Selectable and one Text per type in one child window (goal 2x).
#include <benchmark/benchmark.h>

#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "core/FieldInstance.h"
#include "panes/ActionEditorPane.h"
#include "panes/ActionPalettePane.h"
#include "scene/GameObject.h"
#include "shell/StaticWindowPane.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"
#include "PaneFrame.h"

namespace {

constexpr int kActions = 2000;
constexpr int32_t kTypes[] = {'ATWT', 'NTSA', 'ATST', 'ATWT', 'ATRP'};
const ImVec2 kWindowSize(512.0f, 760.0f);

// An editor root with one object whose Event Receiver holds the sequence,
// and a driver whose one window shows a pane or a floor.
class ActionBench {
public:
    ActionBench()
    {
        mRoot.SelectEmptyScene();
        mObject = mRoot.AddObject("Actor", 0.0f, 0.0f)->GetUniqueID();
        AddComponentByType(mObject, 'EVNT');
        ::ObjectInfo info{};
        DescribeObject(&info, mObject);
        const KS::FieldInstance* cells = GetComponentFields(mObject, info.componentCount - 1);
        mSequence = cells != nullptr ? cells[1].value.id : 0;
        for (int i = 0; i < kActions && mSequence != 0; ++i)
            AddAction(kTypes[i % (sizeof(kTypes) / sizeof(kTypes[0]))], mSequence);
        mRoot.RunFrames(1);
    }
    // The window shows the pane as the shell draws it, over the same rectangle as the floors.
    void ShowPane(KS::Pane* pane) { ShowPaneFrame(mDriver, pane, kWindowSize); }
    void ShowFloor(std::function<void()> draw)
    {
        mDriver.SetUI([draw = std::move(draw)] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(kWindowSize);
            ImGui::Begin("Floor");
            ImGui::BeginChild("Rows", ImVec2(0.0f, kWindowSize.y - 110.0f));
            draw();
            ImGui::EndChild();
            ImGui::End();
        });
    }
    ImGuiWindow* ListChild(const char* title, const char* child) const
    {
        ImGuiWindow* window = ImGui::FindWindowByName(title);
        for (ImGuiWindow* nested : window != nullptr ? window->DC.ChildWindows : ImVector<ImGuiWindow*>())
            if (std::strstr(nested->Name, child) != nullptr)
                return nested;
        return nullptr;
    }
    UITestDriver& Driver() { return mDriver; }
    uint64_t Object() const { return mObject; }
    uint64_t Sequence() const { return mSequence; }

private:
    EditorTestRoot mRoot;
    UITestDriver mDriver{UITestDriver::Options{ImVec2(1280, 800)}};
    uint64_t mObject = 0;
    uint64_t mSequence = 0;
};

ActionBench& Bench()
{
    static std::unique_ptr<ActionBench> bench;
    if (bench == nullptr)
        bench = std::make_unique<ActionBench>();
    return *bench;
}

// The editor scrolled to the middle of its list; the indexes of the rows it shows there.
std::vector<int> ScrollEditorToMiddle(ActionBench& bench, KS::ActionEditorPane& pane)
{
    bench.ShowPane(&pane);
    bench.Driver().Frames(3);
    ImGuiWindow* list = bench.ListChild(pane.GetTitle(), "ActionList_Child");
    std::vector<int> shown;
    if (list == nullptr)
        return shown;
    ImGui::SetScrollY(list, list->ScrollMax.y * 0.5f);
    bench.Driver().Frames(3);
    for (const KS::ActionPaneBase::DrawnRow& row : pane.GetDrawnRows())
        if (row.sequenceID == bench.Sequence() && row.index >= 0 && row.rect.Overlaps(list->InnerClipRect))
            shown.push_back(row.index);
    return shown;
}

void BM_ActionEditorFrame(benchmark::State& state)
{
    ActionBench& bench = Bench();
    KS::ActionEditorPane pane(bench.Sequence(), bench.Object(), "Actions");
    const std::vector<int> shown = ScrollEditorToMiddle(bench, pane);
    if (shown.empty()) {
        state.SkipWithError("the editor showed no rows");
        return;
    }
    for (auto _ : state)
        bench.Driver().Frame();
    state.counters["rows_shown"] = double(shown.size());
}
BENCHMARK(BM_ActionEditorFrame)->Unit(benchmark::kMicrosecond);

// One plain widget for a field, by its type.
void PlainField(const KS::FieldInfo& info, KS::FieldInstance& cell, int f)
{
    ImGui::PushID(f);
    ImGui::TextUnformatted(info.label != nullptr ? info.label : "");
    ImGui::SameLine(150.0f);
    ImGui::SetNextItemWidth(-1.0f);
    switch (info.type) {
    case KS::FieldType::kFloat:
        ImGui::InputFloat("##f", &cell.value.floatValue);
        break;
    case KS::FieldType::kInteger:
        ImGui::InputInt("##i", &cell.value.intValue);
        break;
    case KS::FieldType::kBoolean: {
        bool value = cell.value.boolValue != 0;
        ImGui::Checkbox("##b", &value);
        break;
    }
    default: {
        char text[64] = {};
        if (info.type == KS::FieldType::kString && cell.value.text != nullptr)
            std::strncpy(text, cell.value.text, sizeof(text) - 1);
        ImGui::InputText("##t", text, sizeof(text));
        break;
    }
    }
    ImGui::PopID();
}

void BM_ActionEditorFloor(benchmark::State& state)
{
    ActionBench& bench = Bench();
    std::vector<int> shown;
    {
        KS::ActionEditorPane pane(bench.Sequence(), bench.Object(), "Actions");
        shown = ScrollEditorToMiddle(bench, pane);
    }
    if (shown.empty()) {
        state.SkipWithError("the editor showed no rows");
        return;
    }
    const ActionList* list = GetActionList(bench.Sequence());
    bench.ShowFloor([&] {
        for (int index : shown) {
            const KS::StructDescription* description = list->infos[index]->description;
            ImGui::PushID(index);
            if (ImGui::CollapsingHeader(description->name, ImGuiTreeNodeFlags_DefaultOpen))
                for (int f = 0; f < description->fieldCount; ++f)
                    if (description->fields[f].label != nullptr && description->fields[f].label[0] != '\0')
                        PlainField(description->fields[f], list->fields[index][f], f);
            ImGui::PopID();
        }
    });
    bench.Driver().Frames(2);
    for (auto _ : state)
        bench.Driver().Frame();
    state.counters["rows_shown"] = double(shown.size());
}
BENCHMARK(BM_ActionEditorFloor)->Unit(benchmark::kMicrosecond);

void BM_ActionPaletteFrame(benchmark::State& state)
{
    ActionBench& bench = Bench();
    KS::ActionPalettePane pane("Action Palette", KS::kActionPalettePane);
    bench.ShowPane(&pane);
    bench.Driver().Frames(3);
    for (auto _ : state)
        bench.Driver().Frame();
}
BENCHMARK(BM_ActionPaletteFrame)->Unit(benchmark::kMicrosecond);

void BM_ActionPaletteFloor(benchmark::State& state)
{
    ActionBench& bench = Bench();
    const TypeRegistryList types = GetActionNames();
    bench.ShowFloor([&] {
        for (int i = 0; i < types.count; ++i) {
            ImGui::PushID(i);
            ImGui::Selectable(types.names[i]);
            const KS::StructDescription* description = GetActionDescriptionByType(types.types[i]);
            ImGui::TextUnformatted(description != nullptr && description->name != nullptr ? description->name : "");
            ImGui::PopID();
        }
    });
    bench.Driver().Frames(2);
    for (auto _ : state)
        bench.Driver().Frame();
    state.counters["types"] = double(types.count);
}
BENCHMARK(BM_ActionPaletteFloor)->Unit(benchmark::kMicrosecond);

} // namespace
