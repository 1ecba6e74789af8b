// The editor shell's per-frame costs beside what they stand in for: the
// default layout's UI frame against the same 19 windows placed by hand in
// plain ImGui; 10,000 FormatTemporary labels and the pool's clear against
// snprintf into a stack buffer; natural sort of 100,000 names against
// std::sort with strcmp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/NaturalSort.h"
#include "shell/EditorUI.h"
#include "support/UITestDriver.h"

namespace {

constexpr int kLabels = 10000;
constexpr int kNames = 100000;

// An editor shell over a preferences folder of its own, past its first frames.
class ShellFrames {
public:
    // The folder is made before the editor is pointed at it, and the preferences and a project are
    // in place before the first frame. Building the shell outside a timing loop keeps all of this
    // out of the measurement.
    ShellFrames()
    {
        mFolder = std::filesystem::temp_directory_path() / "kestrine-shell-benchmark";
        std::filesystem::create_directories(mFolder);
        // A run that ended before its destructor could leave preferences behind, and they would
        // change what this run starts from. Removing a file that does not exist is no error here.
        std::filesystem::remove(mFolder / "kestrine.prefs");
        mEditor.SetPreferencesDirectory(mFolder.string() + "/");
        mEditor.Initialize();
        mEditor.NotifyProjectLoaded();
        mEditor.InitializePreferences();
        // The callback holds this pointer, so the object must stay where it was built for as long
        // as the driver runs frames.
        mDriver.SetUI([this] {
            KS::EditorUIFrameParameters parameters;
            mEditor.BeginFrame(parameters);
            mEditor.Update(parameters);
            mEditor.EndFrame();
        });
        mDriver.Frames(4);
    }
    ~ShellFrames() { std::filesystem::remove_all(mFolder); }
    UITestDriver& Driver() { return mDriver; }

private:
    // Declared before the editor, so the driver is built first and still exists while the editor
    // is destroyed.
    UITestDriver mDriver;
    KS::EditorUI mEditor;
    std::filesystem::path mFolder;
};

void BM_LayoutUIFrame(benchmark::State& state)
{
    ShellFrames shell;
    for (auto _ : state) {
        shell.Driver().Frame();
    }
}
BENCHMARK(BM_LayoutUIFrame);

// The same windows where the layout puts them, begun with plain ImGui.
void BM_HandPlacedWindowsFrame(benchmark::State& state)
{
    const char* titles[] = {"Stage", "Inspector", "Project", "Snapshots", "Tools", "Objects", "Layers",
                            "Variables", "Project Settings", "Sign in to Kestrine", "Progress",
                            "Text Database Editor", "Alert", "About Kestrine", "Lists", "Debug Log", "Channels",
                            "Action Palette", "Network"};
    // Each entry is x, y, width and height. The index modulo 3 picks one, so 7 windows share the
    // first place and 6 each of the others; the three columns span 256 + 768 + 256 = 1280 units.
    const ImVec4 rects[] = {{256, 0, 768, 720}, {1024, 0, 256, 360}, {0, 0, 256, 360}};
    UITestDriver driver;
    driver.SetUI([&] {
        for (int index = 0; index < 19; ++index) {
            const ImVec4& rect = rects[index % 3];
            ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
            ImGui::SetNextWindowSize(ImVec2(rect.z, rect.w));
            if (ImGui::Begin(titles[index], nullptr, ImGuiWindowFlags_NoTitleBar)) {
                ImGui::TextDisabled("%s comes in a later version.", titles[index]);
            }
            // ImGui wants End after every Begin, even when Begin returns false, so this stays
            // outside the if.
            ImGui::End();
        }
    });
    // As many warm-up frames as ShellFrames runs, so both benchmarks start timing at the same
    // point.
    driver.Frames(4);
    for (auto _ : state) {
        driver.Frame();
    }
}
BENCHMARK(BM_HandPlacedWindowsFrame);

void BM_FormatTemporaryLabels(benchmark::State& state)
{
    KS::EditorUI editor;
    for (auto _ : state) {
        for (int index = 0; index < kLabels; ++index) {
            benchmark::DoNotOptimize(editor.FormatTemporary("##_%d_text", index));
        }
        // Cleared inside the timed loop, once per 10,000 labels, so that giving the strings back
        // counts towards the cost of a label.
        editor.GetStringPool().ClearPool();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_FormatTemporaryLabels);

void BM_SnprintfStackLabels(benchmark::State& state)
{
    for (auto _ : state) {
        for (int index = 0; index < kLabels; ++index) {
            // The longest label, "##_9999_text", takes 12 characters and a terminator, so 32 bytes
            // never cut one short.
            char label[32];
            std::snprintf(label, sizeof label, "##_%d_text", index);
            benchmark::DoNotOptimize(label);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_SnprintfStackLabels);

std::vector<std::string> Names()
{
    // The fixed seed gives both sorts the same names within a build, so their times can be
    // compared.
    std::mt19937 random(7);
    const char* stems[] = {"frame", "Walk_", "idle", "lantern", "scene", "Sound"};
    std::vector<std::string> names;
    names.reserve(kNames);
    for (int index = 0; index < kNames; ++index) {
        // Numbers are not padded, so strcmp puts "frame10.png" before "frame9.png". With 600,000
        // possible names and 100,000 draws some repeat, so a comparison must return false for
        // equal names.
        names.push_back(std::string(stems[random() % 6]) + std::to_string(random() % 100000) + ".png");
    }
    return names;
}

template <typename Less>
void SortNames(benchmark::State& state, Less less)
{
    const std::vector<std::string> names = Names();
    // Only pointers are sorted. They point into names, which must neither change nor go away while
    // order is in use.
    std::vector<const char*> order;
    for (auto _ : state) {
        // The last iteration left the pointers sorted, so they are put back in their random order
        // off the clock; otherwise later iterations would time sorting a sorted array.
        state.PauseTiming();
        order.clear();
        for (const std::string& name : names) {
            order.push_back(name.c_str());
        }
        state.ResumeTiming();
        std::sort(order.begin(), order.end(), less);
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_NaturalSortNames(benchmark::State& state)
{
    SortNames(state, [](const char* lhs, const char* rhs) { return KS::NaturalSort::CompareLessThan(lhs, rhs); });
}
BENCHMARK(BM_NaturalSortNames)->Unit(benchmark::kMillisecond);

void BM_StrcmpSortNames(benchmark::State& state)
{
    SortNames(state, [](const char* lhs, const char* rhs) { return std::strcmp(lhs, rhs) < 0; });
}
BENCHMARK(BM_StrcmpSortNames)->Unit(benchmark::kMillisecond);

} // namespace
