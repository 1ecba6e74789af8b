// The list editor and the Project pane's frames. A list editor on 10,000
// rows by 8 columns (numbers and texts) scrolled to the middle, beside a
// floor drawing the same visible cells as InputFloat and InputText in a
// clipped plain table of the same size, read through the same commands
// (goal 2x, under 16.7 ms); the same pair on the frame after a cell was
// written. The Project pane on 20,000 files in 200 open folders scrolled to
// the middle, beside a floor of the flattened visible rows as clipped
// TreeNodeEx leaves (goal 2x).
#include <benchmark/benchmark.h>

#include <imgui_internal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ListCommands.h"
#include "core/TempFolder.h"
#include "panes/ListEditorPane.h"
#include "panes/ProjectPane.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "shell/EditorUI.h"
#include "shell/StaticWindowPane.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"
#include "PaneFrame.h"
#include "widgets/WidgetServices.h"

namespace {

// The CSV writer, Ready and the floor all use these sizes, so changing one here keeps the imported
// list, its check and the floor's columns in step.
constexpr int kRows = 10000;
constexpr int kColumns = 8;
constexpr int kProjectSource = 1;
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
// Panes and floors get the same window size, so each pair fits a comparable stretch of rows and
// their times can be set side by side.
const ImVec2 kWindowSize(512.0f, 512.0f);
// The scroll flags make ImGui put the table in a child window of its own, which is what Child
// looks up to scroll it.
constexpr ImGuiTableFlags kTableFlags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable |
                                        ImGuiTableFlags_Hideable | ImGuiTableFlags_RowBg |
                                        ImGuiTableFlags_BordersOuterH | ImGuiTableFlags_BordersV |
                                        ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;

// An editor root on a copy of the sample holding a CSV list imported into the
// project's lists, a project listing of folders and files, and a driver whose
// one window shows a pane or a floor.
class ListsBench {
public:
    // The order matters: the CSV must exist before the import, the project must be loaded before
    // its lists are touched, and the listing and the widget services are set up before the first
    // frame runs.
    ListsBench()
    {
        const std::filesystem::path copy = std::filesystem::path(mTemp.Path()) / "Sample";
        std::filesystem::copy(KS_SAMPLE_PROJECT, copy, std::filesystem::copy_options::recursive);
        {
            // The inner scope closes the stream, so the whole CSV is on disk before the import
            // reads it.
            std::ofstream csv(copy / "table.csv", std::ios::binary);
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < kColumns; ++c) {
                    // Even columns hold numbers and odd ones texts: row 2 gives 18 in column 2 (2
                    // * 8 + 2) and "text2" in column 3.
                    csv << (c % 2 == 0 ? std::to_string(r * kColumns + c) : "text" + std::to_string(r));
                    csv << (c + 1 < kColumns ? "," : "\n");
                }
            }
        }
        // The scene is loaded only if the project was. The result is kept for Ready, as a
        // constructor has no return value.
        mLoaded = mRoot.LoadProject((copy / "Sample.ksp").string()) && mRoot.LoadScene((copy / "Start.sne").string());
        ListImportAsset("table.csv", "table", kProjectSource, 0, false, false);
        // Takes the last entry as the imported list, which relies on the import adding it at the
        // end. Ready's row count turns away a list of another length.
        mList = GetListID(GetListAndEmptyFoldersCount(kProjectSource, 0) - 1, kProjectSource, 0);
        FillListing();
        KS::WidgetServices::SetEditorUI(&mEditor);
        mRoot.RunFrames(1);
    }
    // The body runs before the members are destroyed, so the services drop their pointer while
    // mEditor is still alive.
    ~ListsBench() { KS::WidgetServices::SetEditorUI(nullptr); }

    bool Ready() const { return mLoaded && GetListRowCount(mList, kProjectSource, 0) == kRows; }
    void ShowPane(KS::Pane* pane) { ShowPaneFrame(mDriver, pane, kWindowSize); }
    void ShowFloor(std::function<void()> draw)
    {
        // The closure owns the draw function, so it does not depend on the caller's argument.
        // Begin and End stay here, so a draw that returns early still leaves the window closed.
        mDriver.SetUI([draw = std::move(draw)] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(kWindowSize);
            ImGui::Begin("Floor");
            draw();
            ImGui::End();
        });
    }
    // The first child of the window whose name holds the text.
    static ImGuiWindow* Child(const char* title, const char* child)
    {
        // The window is null until it has been drawn once, so callers run frames first. ImGui
        // builds a child's name from the parent's name, the given name and a hash, hence the
        // search for a part of it. The search is case-sensitive.
        ImGuiWindow* window = ImGui::FindWindowByName(title);
        for (ImGuiWindow* nested : window != nullptr ? window->DC.ChildWindows : ImVector<ImGuiWindow*>())
            if (std::strstr(nested->Name, child) != nullptr)
                return nested;
        return nullptr;
    }
    static void ScrollToMiddle(ImGuiWindow* window)
    {
        // ScrollMax comes from the content size of frames already drawn, and the new position is
        // applied when the window next begins. Frames are therefore needed both before and after
        // this call.
        if (window != nullptr)
            ImGui::SetScrollY(window, window->ScrollMax.y * 0.5f);
    }
    UITestDriver& Driver() { return mDriver; }
    uint64_t List() const { return mList; }
    KS::EditorUI& Editor() { return mEditor; }

private:
    void FillListing()
    {
        // File 3 of folder 2 gets the relative path "Folder 2/File 3.txt" and the full path
        // "/project/Folder 2/File 3.txt". The entries exist only in memory; nothing is written to
        // disk for them.
        KS::FolderDescription& listing = mEditor.GetProjectListing();
        listing.fullPath = "/project/";
        for (int f = 0; f < kFolders; ++f) {
            auto folder = std::make_unique<KS::FolderDescription>();
            folder->name = "Folder " + std::to_string(f);
            folder->relativePath = folder->name + "/";
            folder->fullPath = listing.fullPath + folder->relativePath;
            folder->parent = &listing;
            for (int i = 0; i < kFilesPerFolder; ++i) {
                auto file = std::make_unique<KS::FileDescription>();
                file->name = "File " + std::to_string(i) + ".txt";
                file->extension = "txt";
                file->relativePath = folder->relativePath + file->name;
                file->fullPath = listing.fullPath + file->relativePath;
                // Parents are plain pointers while children are owned. Moving the unique_ptr into
                // the listing later does not move the folder itself, so this pointer stays valid.
                file->parent = folder.get();
                folder->children.push_back(std::move(file));
            }
            listing.children.push_back(std::move(folder));
        }
    }

    // Declared first and so destroyed last, after the root that has loaded the project from this
    // folder.
    TempFolder mTemp;
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    UITestDriver mDriver{UITestDriver::Options{ImVec2(1280, 800)}};
    uint64_t mList = 0;
    bool mLoaded = false;
};

ListsBench& Bench()
{
    // Built on first use and shared by the benchmarks here, so the costly import happens once.
    // Cells written by one benchmark stay written for the next.
    static std::unique_ptr<ListsBench> bench;
    if (bench == nullptr)
        bench = std::make_unique<ListsBench>();
    return *bench;
}

// The editor's table scrolled to the middle; the first row it shows there, -1 for none.
int ScrollEditorToMiddle(ListsBench& bench, KS::ListEditorPane& pane)
{
    bench.ShowPane(&pane);
    // The table's child window and its scroll range must exist before the middle can be computed;
    // the frames after the scroll let the rows there be drawn.
    bench.Driver().Frames(3);
    ListsBench::ScrollToMiddle(ListsBench::Child(pane.GetTitle(), "table_scrollx"));
    bench.Driver().Frames(3);
    // Row 0 is drawn in every frame too: the clipper measures the rows' height on it.
    for (int row = 1; row < kRows; ++row)
        if (pane.FindCell(row, -1).GetWidth() > 0.0f)
            return row;
    return -1;
}

// The list editor's frame; with `written`, a visible cell is written before each.
void ListEditorFrame(benchmark::State& state, bool written)
{
    ListsBench& bench = Bench();
    if (!bench.Ready()) {
        state.SkipWithError("the list did not load");
        return;
    }
    KS::ListEditorPane pane(bench.List(), kProjectSource, 0);
    const int first = ScrollEditorToMiddle(bench, pane);
    if (first < 0) {
        state.SkipWithError("the editor showed no rows");
        return;
    }
    int typed = 0;
    for (auto _ : state) {
        // Column 0 holds numbers, and the row just below the first one shown is used. The counter
        // makes each written value differ from the one before: 1, 2, 3 and so on.
        if (written)
            SetListEntryValue(first + 1, 0, bench.List(), kProjectSource, 0, double(++typed));
        bench.Driver().Frame();
    }
    state.counters["first_row"] = double(first);
}

void BM_ListEditorFrame(benchmark::State& state)
{
    ListEditorFrame(state, false);
}
BENCHMARK(BM_ListEditorFrame)->Unit(benchmark::kMicrosecond);

void BM_ListEditorTypedFrame(benchmark::State& state)
{
    ListEditorFrame(state, true);
}
BENCHMARK(BM_ListEditorTypedFrame)->Unit(benchmark::kMicrosecond);

// The same visible cells as plain inputs in a clipped table of the same size.
void ListFloor(benchmark::State& state, bool written)
{
    ListsBench& bench = Bench();
    if (!bench.Ready()) {
        state.SkipWithError("the list did not load");
        return;
    }
    const uint64_t list = bench.List();
    bench.ShowFloor([list] {
        // EndTable may be called only when BeginTable returned true. The return leaves just this
        // lambda. The two extra columns are the index at 0 and the row actions at 9.
        if (!ImGui::BeginTable("floor", kColumns + 2, kTableFlags))
            return;
        ImGui::TableSetupScrollFreeze(1, 1);
        ImGui::TableSetupColumn("Index");
        for (int c = 0; c < kColumns; ++c)
            ImGui::TableSetupColumn(std::to_string(c + 1).c_str());
        ImGui::TableSetupColumn("Row Actions");
        ImGui::TableHeadersRow();
        ImGuiListClipper clipper;
        clipper.Begin(GetListRowCount(list, kProjectSource, 0));
        while (clipper.Step()) {
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                ImGui::TableNextRow();
                ImGui::PushID(row);
                ImGui::TableSetColumnIndex(0);
                ImGui::Text("    %d    ", row + 1);
                for (int c = 0; c < kColumns; ++c) {
                    // List column c sits at table column c + 1, after the index. False means the
                    // column is not visible, so its cell is skipped; this comes before PushID,
                    // which keeps the ID stack balanced.
                    if (!ImGui::TableSetColumnIndex(c + 1))
                        continue;
                    ImGui::PushID(c);
                    ImGui::SetNextItemWidth(-FLT_MIN);
                    if (GetListEntryType(row, c, list, kProjectSource, 0) == kListEntryText) {
                        char text[256] = {};
                        // The buffer is zeroed and one byte is held back, so a longer text is cut
                        // but still terminated. Edits stay in the local copy and are not written
                        // to the list.
                        std::strncpy(text, GetListEntryString(row, c, list, kProjectSource, 0), sizeof(text) - 1);
                        ImGui::InputText("##t", text, sizeof(text));
                    } else {
                        // The largest imported number is 9999 * 8 + 6 = 79998, which a float holds
                        // exactly.
                        float value = float(GetListEntryValue(row, c, list, kProjectSource, 0));
                        ImGui::InputFloat("##f", &value);
                    }
                    ImGui::PopID();
                }
                if (ImGui::TableSetColumnIndex(kColumns + 1))
                    ImGui::SmallButton("X");
                ImGui::PopID();
            }
        }
        ImGui::EndTable();
    });
    bench.Driver().Frames(2);
    ListsBench::ScrollToMiddle(ListsBench::Child("Floor", "floor"));
    bench.Driver().Frames(3);
    int typed = 0;
    for (auto _ : state) {
        // Half of the scroll range centres the view on half of the content, so row 5000 is among
        // the rows drawn.
        if (written)
            SetListEntryValue(kRows / 2, 0, list, kProjectSource, 0, double(++typed));
        bench.Driver().Frame();
    }
}

void BM_ListEditorFloor(benchmark::State& state)
{
    ListFloor(state, false);
}
BENCHMARK(BM_ListEditorFloor)->Unit(benchmark::kMicrosecond);

void BM_ListEditorTypedFloor(benchmark::State& state)
{
    ListFloor(state, true);
}
BENCHMARK(BM_ListEditorTypedFloor)->Unit(benchmark::kMicrosecond);

// Every folder of the listing open, as clicks on their arrows leave them.
void OpenFolders(ListsBench& bench, const char* title)
{
    ImGuiWindow* region = ListsBench::Child(title, "project_child_region");
    if (region == nullptr)
        return;
    // ImGui keeps a tree node's open state in its window's storage under the node's ID, with 1 for
    // open. The key must equal the pane's own ID for the folder: its relative path, trailing slash
    // included, hashed with the region's ID as seed. A length of 0 hashes up to the terminator.
    for (const std::unique_ptr<KS::DirectoryItem>& folder : bench.Editor().GetProjectListing().children)
        region->StateStorage.SetInt(ImHashStr(folder->relativePath.c_str(), 0, region->ID), 1);
}

void BM_ProjectPaneFrame(benchmark::State& state)
{
    ListsBench& bench = Bench();
    KS::ProjectPane pane("Project", KS::kProjectPane);
    bench.ShowPane(&pane);
    // The region must have been drawn before its storage can be filled, and drawn again with the
    // folders open before its scroll range covers their files.
    bench.Driver().Frames(2);
    OpenFolders(bench, pane.GetTitle());
    pane.Refresh();
    bench.Driver().Frames(2);
    ListsBench::ScrollToMiddle(ListsBench::Child(pane.GetTitle(), "project_child_region"));
    bench.Driver().Frames(3);
    // The empty test guards back(). A last row still under "Folder 0/" means the pane stayed at
    // the top, so its time would not stand for the middle.
    if (pane.DrawnRows().empty() || pane.DrawnRows().back().relativePath.rfind("Folder 0/", 0) == 0) {
        state.SkipWithError("the pane did not show the middle of its rows");
        return;
    }
    for (auto _ : state)
        bench.Driver().Frame();
    state.counters["rows_shown"] = double(pane.DrawnRows().size());
}
BENCHMARK(BM_ProjectPaneFrame)->Unit(benchmark::kMicrosecond);

void BM_ProjectPaneFloor(benchmark::State& state)
{
    ListsBench& bench = Bench();
    // Each entry pairs an item with its depth, giving 200 * (1 + 100) = 20200 rows. The pointers
    // refer to the listing owned by the shared bench.
    std::vector<std::pair<const KS::DirectoryItem*, int>> rows;
    for (const std::unique_ptr<KS::DirectoryItem>& folder : bench.Editor().GetProjectListing().children) {
        rows.emplace_back(folder.get(), 0);
        // The cast holds because FillListing puts only folders at the top level.
        for (const std::unique_ptr<KS::DirectoryItem>& file : static_cast<KS::FolderDescription&>(*folder).children)
            rows.emplace_back(file.get(), 1);
    }
    // The rows are captured by reference, so frames with this floor must run before the function
    // returns.
    bench.ShowFloor([&rows] {
        ImGui::BeginChild("rows");
        ImGuiListClipper clipper;
        clipper.Begin(int(rows.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const KS::DirectoryItem& item = *rows[size_t(i)].first;
                ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 12.0f * float(rows[size_t(i)].second));
                // The relative path serves as the ID because names such as "File 0.txt" repeat in
                // every folder. NoTreePushOnOpen means no TreePop is needed.
                ImGui::TreeNodeEx(item.relativePath.c_str(),
                                  ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                      ImGuiTreeNodeFlags_SpanAvailWidth,
                                  "%s", item.name.c_str());
            }
        }
        ImGui::EndChild();
    });
    bench.Driver().Frames(2);
    ListsBench::ScrollToMiddle(ListsBench::Child("Floor", "rows"));
    bench.Driver().Frames(3);
    for (auto _ : state)
        bench.Driver().Frame();
}
BENCHMARK(BM_ProjectPaneFloor)->Unit(benchmark::kMicrosecond);

} // namespace
