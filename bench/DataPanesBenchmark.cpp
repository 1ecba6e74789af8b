// The data panes' frames on large projects beside floors doing the same
// drawing plainly. The Debug Log at 10,000 and 1,000,000 lines, at the end,
// in the middle and scrolled by a page each frame, beside ImGui's clipper
// drawing the same visible lines from a vector of strings. The Variables
// pane and the Text Database Editor with 10,000 entries in 101 open folders,
// steady and in the frame after a rename, beside the same visible rows drawn
// as a plain clipped table.
#include <benchmark/benchmark.h>

#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/DebugLogCommands.h"
#include "api/TextDatabaseCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "core/DebugLogFiles.h"
#include "core/DebugTag.h"
#include "panes/DebugLogPane.h"
#include "panes/TextDBEditorPane.h"
#include "panes/VariablesPane.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace {

const ImVec2 kWindowSize(700.0f, 700.0f);
constexpr int kFolders = 101;
constexpr int kPerFolder = 99;

std::filesystem::path BenchFolder()
{
    return std::filesystem::temp_directory_path() / "kestrine-data-panes-benchmark";
}

// A driver whose one window shows a pane, or a floor drawn by a function.
class Window {
public:
    void Show(KS::Pane* pane, std::function<void()> floor)
    {
        mDriver.SetUI([pane, floor] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(kWindowSize);
            ImGui::Begin("Pane");
            if (pane != nullptr) {
                KS::EditorUIFrameParameters parameters;
                pane->UpdatePane(parameters);
            } else {
                floor();
            }
            ImGui::End();
        });
    }
    UITestDriver& Driver() { return mDriver; }
    // The child window whose name holds `part`; null for none.
    ImGuiWindow* Child(const char* part)
    {
        for (ImGuiWindow* window : mDriver.Context()->Windows) {
            if (std::string(window->Name).find(part) != std::string::npos && window->Active) {
                return window;
            }
        }
        return nullptr;
    }

private:
    UITestDriver mDriver;
};

// ---------------------------------------------------------------------------
// Debug Log

class LogBench {
public:
    explicit LogBench(int lines) : mLines(lines)
    {
        mRoot.SelectEmptyScene();
        std::filesystem::create_directories(BenchFolder());
        const std::string base = (BenchFolder() / ("log" + std::to_string(lines))).string();
        std::filesystem::remove(base + ".idx");
        std::filesystem::remove(base + ".log");
        {
            KS::DebugLogFiles files;
            files.Open((base + ".idx").c_str(), (base + ".log").c_str());
            char line[96];
            for (int i = 0; i < lines; ++i) {
                const int length = std::snprintf(line, sizeof line, "[%d (%g)] Click: the Walker was clicked %d\n",
                                                 i, double(i) / 30.0, i);
                files.Append(line, uint16_t(length), KS::kDebugTagClick);
            }
        }
        SetDebugFileName(base.c_str());
        SetDebugLogFilter(0);
        SetDebugLogFilter(~uint64_t(0));
    }
    int Lines() const { return mLines; }

private:
    int mLines;
    EditorTestRoot mRoot;
};

LogBench& Log(int lines)
{
    static std::unique_ptr<LogBench> bench;
    if (bench == nullptr || bench->Lines() != lines) {
        bench.reset();
        bench = std::make_unique<LogBench>(lines);
    }
    return *bench;
}

enum LogPlace : int { kAtEnd, kInMiddle, kPaging };

// Each frame moves the list by a page, down then back up, so the clipper's range changes every frame.
void Place(ImGuiWindow* list, LogPlace place, int turn)
{
    if (list == nullptr || place == kAtEnd) {
        return;
    }
    const float middle = list->ScrollMax.y * 0.5f;
    const float page = list->InnerRect.GetHeight();
    list->ScrollTarget.y = place == kInMiddle ? middle : middle + (turn % 2 == 0 ? page : 0.0f);
    list->ScrollTargetCenterRatio.y = 0.0f;
}

void BM_DebugLogPane(benchmark::State& state)
{
    LogBench& bench = Log(int(state.range(0)));
    const LogPlace place = LogPlace(state.range(1));
    Window window;
    KS::DebugLogPane pane("Debug Log", 0);
    window.Show(&pane, nullptr);
    window.Driver().Frames(3);
    Place(window.Child("/scrolling_"), place, 0);
    window.Driver().Frames(2);
    int turn = 0;
    for (auto _ : state) {
        Place(window.Child("/scrolling_"), place, ++turn);
        window.Driver().Frame();
    }
    state.counters["lines"] = double(bench.Lines());
}
BENCHMARK(BM_DebugLogPane)
    ->ArgsProduct({{10000, 1000000}, {kAtEnd, kInMiddle, kPaging}})
    ->Unit(benchmark::kMicrosecond);

// The floor: the same lines from memory, clipped, in the same child, font and spacing.
void BM_DebugLogFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    const LogPlace place = LogPlace(state.range(1));
    std::vector<std::string> lines;
    lines.reserve(size_t(count));
    char line[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "[%d (%g)] Click: the Walker was clicked %d", i, double(i) / 30.0, i);
        lines.emplace_back(line);
    }
    Window window;
    window.Show(nullptr, [&lines] {
        ImGui::Separator();
        ImGui::BeginChild("scrolling", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        ImGuiListClipper clipper;
        clipper.Begin(int(lines.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.2f, 0.5f, 0.9f, 1.0f));
                ImGui::TextUnformatted(lines[size_t(i)].data(), lines[size_t(i)].data() + lines[size_t(i)].size());
                ImGui::PopStyleColor();
            }
        }
        ImGui::PopStyleVar();
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) {
            ImGui::SetScrollHereY(1.0f);
        }
        ImGui::EndChild();
    });
    window.Driver().Frames(3);
    Place(window.Child("/scrolling_"), place, 0);
    window.Driver().Frames(2);
    int turn = 0;
    for (auto _ : state) {
        Place(window.Child("/scrolling_"), place, ++turn);
        window.Driver().Frame();
    }
}
BENCHMARK(BM_DebugLogFloor)
    ->ArgsProduct({{10000, 1000000}, {kAtEnd, kInMiddle, kPaging}})
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Variables and the Text Database Editor: 10,000 entries in 101 folders

// The visible rows as a plain clipped table: one folder row before each folder's entries.
void DrawTableFloor(int columns)
{
    static std::vector<std::string> rows = [] {
        std::vector<std::string> out;
        for (int f = 0; f < kFolders; ++f) {
            out.push_back("folder " + std::to_string(f));
            for (int i = 0; i < kPerFolder; ++i) {
                out.push_back("entry " + std::to_string(f) + "_" + std::to_string(i));
            }
        }
        return out;
    }();
    if (!ImGui::BeginTable("floor", columns, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY)) {
        return;
    }
    ImGuiListClipper clipper;
    clipper.Begin(int(rows.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            ImGui::TableNextRow();
            for (int column = 0; column < columns; ++column) {
                ImGui::TableSetColumnIndex(column);
                ImGui::TextUnformatted(column == 0 ? rows[size_t(i)].c_str() : "0.00");
            }
        }
    }
    ImGui::EndTable();
}

class VariablesBench {
public:
    VariablesBench()
    {
        mRoot.SelectEmptyScene();
        for (int f = 0; f < kFolders; ++f) {
            for (int i = 0; i < kPerFolder; ++i) {
                const std::string name = "folder " + std::to_string(f) + "/entry " + std::to_string(i);
                const uint64_t id = CreateNewVariable(name.c_str(), 0);
                if (f == 0 && i == 0) {
                    mRenamed = id;
                }
            }
        }
        CreateNewVariable("last", 0);
    }
    uint64_t Renamed() const { return mRenamed; }

private:
    EditorTestRoot mRoot;
    uint64_t mRenamed = 0;
};

void BM_VariablesPane(benchmark::State& state)
{
    static VariablesBench bench;
    const bool rename = state.range(0) != 0;
    Window window;
    KS::VariablesPane pane("Variables", 0);
    for (int f = 0; f < kFolders; ++f) {
        pane.SetFolderOpen(0, "folder " + std::to_string(f), true);
    }
    window.Show(&pane, nullptr);
    window.Driver().Frames(3);
    int turn = 0;
    for (auto _ : state) {
        if (rename) {
            // The rename is the command's cost; the frame after it is the pane's.
            state.PauseTiming();
            const std::string name = "folder 0/entry " + std::to_string(++turn % 2 == 0 ? 0 : 100000);
            SetVariableName(bench.Renamed(), 0, name.c_str());
            CloseUndoCheckpoint();
            state.ResumeTiming();
        }
        window.Driver().Frame();
    }
}
BENCHMARK(BM_VariablesPane)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor of both tree panes: the argument is the column count (two for
// Variables, four for the Text Database Editor).
void BM_TableFloor(benchmark::State& state)
{
    const int columns = int(state.range(0));
    Window window;
    window.Show(nullptr, [columns] { DrawTableFloor(columns); });
    window.Driver().Frames(3);
    for (auto _ : state) {
        window.Driver().Frame();
    }
}
BENCHMARK(BM_TableFloor)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// A copy of the sample whose "Text Database.txt" holds the folders and keys.
class TextBench {
public:
    TextBench()
    {
        const std::filesystem::path project = BenchFolder() / "Sample";
        std::filesystem::remove_all(project);
        std::filesystem::create_directories(BenchFolder());
        std::filesystem::copy(KS_SAMPLE_PROJECT, project, std::filesystem::copy_options::recursive);
        std::ofstream file(project / "Text Database.txt", std::ios::binary | std::ios::trunc);
        file << "first=The first key\n";
        for (int f = 0; f < kFolders; ++f) {
            file << "\n### folder " << f << "\n";
            for (int i = 0; i < kPerFolder; ++i) {
                file << "key " << f << "_" << i << "=The text of key " << i << "\n";
            }
        }
        file.close();
        mRoot.LoadProject((project / "Sample.ksp").string());
        mRoot.LoadScene((project / "Start.sne").string());
    }

private:
    EditorTestRoot mRoot;
};

void BM_TextDBEditorPane(benchmark::State& state)
{
    static TextBench bench;
    const bool rename = state.range(0) != 0;
    Window window;
    KS::TextDBEditorPane pane("Text Database Editor", 0);
    for (int f = 0; f < kFolders; ++f) {
        pane.SetFolderOpen("folder " + std::to_string(f), true);
    }
    window.Show(&pane, nullptr);
    window.Driver().Frames(3);
    int turn = 0;
    for (auto _ : state) {
        if (rename) {
            state.PauseTiming();
            const bool back = ++turn % 2 == 0;
            RenameTextDatabaseKey("Default", back ? "renamed" : "first", back ? "first" : "renamed");
            state.ResumeTiming();
        }
        window.Driver().Frame();
    }
}
BENCHMARK(BM_TextDBEditorPane)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
