// The Project Settings pages a large project makes longest: the Controller
// page with 200 virtual buttons and the Targets page with 50 export targets,
// each beside a floor drawing the same widgets (InputText, Combo, Checkbox,
// InputInt) in plain ImGui in one window of the same frame loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "api/ExportCommands.h"
#include "api/VirtualInputCommands.h"
#include "panes/ControllerSetupPane.h"
#include "panes/ProjectSettingsPane.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace {

constexpr int kButtons = 200;
constexpr int kTargets = 50;
const ImVec2 kWindowSize(700.0f, 700.0f);
const char* const kChoices[] = {"1", "2", "3", "4"};

class SettingsBench {
public:
    SettingsBench()
    {
        mRoot.SelectEmptyScene();
        for (int i = 0; i < kButtons; ++i) {
            AddVirtualButton();
        }
        for (int i = 0; i < kTargets; ++i) {
            SetExportTargetSteamAppID(AddExportTarget(), uint32_t(i));
        }
        mRoot.RunFrames(1);
    }
    UITestDriver& Driver() { return mDriver; }
    // The driver's one window from now on.
    void Show(std::function<void()> contents)
    {
        mDriver.SetUI([contents = std::move(contents)] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(kWindowSize);
            ImGui::Begin("Pane");
            contents();
            ImGui::End();
        });
    }

private:
    EditorTestRoot mRoot;
    UITestDriver mDriver;
};

SettingsBench& Bench()
{
    static SettingsBench bench;
    return bench;
}

void Run(benchmark::State& state)
{
    Bench().Driver().Frames(2);
    for (auto _ : state) {
        Bench().Driver().Frame();
    }
}

// Per button: its name, the controller and two mask combos, three mouse toggles and require-all.
void ControllerFloor()
{
    static std::string names[kButtons];
    char id[32];
    for (int i = 0; i < kButtons; ++i) {
        ImGui::PushID(i);
        ImGui::Separator();
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%s", names[i].c_str());
        ImGui::InputText("##name", buffer, sizeof buffer);
        int choice = 0;
        for (int combo = 0; combo < 3; ++combo) {
            std::snprintf(id, sizeof id, "##combo%d", combo);
            ImGui::Combo(id, &choice, kChoices, 4);
        }
        bool on = false;
        for (int toggle = 0; toggle < 4; ++toggle) {
            std::snprintf(id, sizeof id, "##toggle%d", toggle);
            ImGui::Checkbox(id, &on);
        }
        ImGui::PopID();
    }
}

// Per target: its name, type, Steam App ID, clamp flag, first scene, the same widgets plainly.
void TargetsFloor()
{
    for (int i = 0; i < kTargets; ++i) {
        ImGui::PushID(i);
        ImGui::Separator();
        char name[256] = "";
        ImGui::InputText("##name", name, sizeof name);
        int type = 1;
        ImGui::Combo("##type", &type, kChoices, 4);
        int steam = i;
        ImGui::InputInt("##steam", &steam, 0, 100);
        bool clamp = false;
        ImGui::Checkbox("##clamp", &clamp);
        char scene[256] = "";
        ImGui::InputText("##scene", scene, sizeof scene);
        ImGui::PopID();
    }
}

void BM_ControllerFloor(benchmark::State& state)
{
    Bench().Show(&ControllerFloor);
    Run(state);
}
BENCHMARK(BM_ControllerFloor)->Unit(benchmark::kMicrosecond);

void BM_ControllerPage(benchmark::State& state)
{
    auto pane = std::make_shared<KS::ControllerSetupPane>("Controller Setup", 0);
    Bench().Show([pane] {
        KS::EditorUIFrameParameters parameters;
        pane->UpdatePane(parameters);
    });
    Run(state);
}
BENCHMARK(BM_ControllerPage)->Unit(benchmark::kMicrosecond);

void BM_TargetsFloor(benchmark::State& state)
{
    Bench().Show(&TargetsFloor);
    Run(state);
}
BENCHMARK(BM_TargetsFloor)->Unit(benchmark::kMicrosecond);

// The whole window, its sidebar and the Targets page, as the shell draws it.
void BM_TargetsPage(benchmark::State& state)
{
    auto pane = std::make_shared<KS::ProjectSettingsPane>("Project Settings", 0);
    pane->SetOpen(true);
    pane->SelectPage(KS::ProjectSettingsPane::kTargets);
    Bench().Driver().SetUI([pane] {
        KS::EditorUIFrameParameters parameters;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        pane->BeginPane(parameters);
        pane->UpdatePane(parameters);
        pane->EndPane(parameters);
    });
    Run(state);
}
BENCHMARK(BM_TargetsPage)->Unit(benchmark::kMicrosecond);

} // namespace
