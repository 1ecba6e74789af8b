// The widget kit's costs beside what they stand in for: a folder tree of
// 10,000 and 100,000 items in 1,000 folders built and walked by path and child
// index, as a pane draws it every frame, against the same (path, id) pairs put
// into a map of vectors and iterated; and 1,000 collapsed markup fields drawn
// from their cache against ImGui's wrapped text of the same texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/UITestDriver.h"
#include "widgets/FolderPathHierarchy.h"
#include "widgets/WrappedTextField.h"

namespace {

constexpr int kFolders = 1000;

struct Pair {
    std::string path;
    int id;
};

// 1,000 leaf folders two deep ("Group 7/Set 3"), items spread round-robin.
std::vector<Pair> MakePairs(int items)
{
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<size_t>(items));
    char path[64];
    for (int id = 0; id < items; ++id) {
        int folder = id % kFolders;
        std::snprintf(path, sizeof(path), "Group %d/Set %d", folder / 20, folder % 20);
        pairs.push_back({path, id});
    }
    return pairs;
}

// Reads every entry as a pane's tree view does: count, then per index the
// kind, the name or id, and a folder's full path to descend with.
long long WalkFolder(const KS::FolderPathHierarchy& tree, const std::string& path)
{
    long long sum = 0;
    int count = tree.GetChildCount(path.c_str());
    std::string childPath;
    for (int i = 0; i < count; ++i) {
        if (tree.IsChildAFolder(path.c_str(), i)) {
            sum += static_cast<long long>(*tree.GetChildFolderName(path.c_str(), i));
            tree.ComputeChildFullPath(path.c_str(), i, childPath);
            sum += WalkFolder(tree, childPath);
        } else {
            sum += tree.GetChildData(path.c_str(), i);
        }
    }
    return sum;
}

void BM_FolderTreeBuildAndWalk(benchmark::State& state)
{
    std::vector<Pair> pairs = MakePairs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KS::FolderPathHierarchy tree;
        for (const Pair& pair : pairs)
            tree.Add(pair.path.c_str(), pair.id);
        benchmark::DoNotOptimize(WalkFolder(tree, std::string()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FolderTreeBuildAndWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FloorMapOfVectors(benchmark::State& state)
{
    std::vector<Pair> pairs = MakePairs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::map<std::string, std::vector<int>> folders;
        for (const Pair& pair : pairs)
            folders[pair.path].push_back(pair.id);
        long long sum = 0;
        for (const auto& [path, ids] : folders) {
            sum += static_cast<long long>(path[0]);
            for (int id : ids)
                sum += id;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloorMapOfVectors)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int kFields = 1000;
constexpr float kFieldWidth = 300.0f;

// Dialog lines with the markup a game's texts carry: references, variables,
// colours, bold and pauses.
std::vector<std::string> MakeLines()
{
    std::vector<std::string> lines;
    char line[256];
    for (int i = 0; i < kFields; ++i) {
        std::snprintf(line, sizeof(line),
                      "Line %d: ask <ref=\"Captain %d\"> about the <b>map</b>, <color red>%d</color> coins "
                      "and <var=\"score\">.<p> Then go.",
                      i, i % 37, i * 3);
        lines.push_back(line);
    }
    return lines;
}

constexpr int kWindows = 20; // a draw list holds at most 65,536 vertices
constexpr int kFieldsPerWindow = kFields / kWindows;
constexpr float kWindowHeight = kFieldsPerWindow * 50.0f;

// Windows side by side on a display tall enough that every field is drawn.
UITestDriver::Options TallDisplay()
{
    UITestDriver::Options options;
    options.DisplaySize = ImVec2(kWindows * (kFieldWidth + 20.0f), kWindowHeight);
    return options;
}

// Draws field(i) for every field, a window's share in each window.
void InWindows(const std::function<void(int)>& field)
{
    char name[16];
    for (int window = 0; window < kWindows; ++window) {
        std::snprintf(name, sizeof(name), "Fields %d", window);
        ImGui::SetNextWindowPos(ImVec2(window * (kFieldWidth + 20.0f), 0));
        ImGui::SetNextWindowSize(ImVec2(kFieldWidth + 20.0f, kWindowHeight));
        ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoSavedSettings);
        for (int i = window * kFieldsPerWindow; i < (window + 1) * kFieldsPerWindow; ++i)
            field(i);
        ImGui::End();
    }
}

void BM_CollapsedMarkupFields(benchmark::State& state)
{
    const std::vector<std::string> lines = MakeLines();
    std::vector<std::string> labels;
    for (int i = 0; i < kFields; ++i)
        labels.push_back("##line" + std::to_string(i));
    UITestDriver driver(TallDisplay());
    KS::WrappedTextField::Reset();
    std::string out;
    driver.SetUI([&] {
        InWindows([&](int i) {
            KS::WrappedTextField::ClickToEdit(labels[size_t(i)].c_str(), lines[size_t(i)].c_str(), 0, kFieldWidth, 2,
                                              4, out);
        });
    });
    driver.Frame(); // scans every text once
    for (auto _ : state)
        driver.Frame();
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_CollapsedMarkupFields)->Unit(benchmark::kMicrosecond);

void BM_FloorTextWrapped(benchmark::State& state)
{
    const std::vector<std::string> lines = MakeLines();
    UITestDriver driver(TallDisplay());
    driver.SetUI([&] {
        InWindows([&](int i) {
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kFieldWidth);
            ImGui::TextWrapped("%s", lines[size_t(i)].c_str());
            ImGui::PopTextWrapPos();
        });
    });
    driver.Frame();
    for (auto _ : state)
        driver.Frame();
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_FloorTextWrapped)->Unit(benchmark::kMicrosecond);

} // namespace
