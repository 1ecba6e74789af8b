// Editing game data in the editor, with its undo steps.
//
// Typing: 100 characters typed one at a time into one key of a "Default"
// database of 10,000 and of 100,000 lines through SetTextDatabaseValue, as
// the text pane sends every keystroke: one merged "Change text" step. The
// floor, in the same run: copying the database's file text once per
// keystroke (memcpy). Goal: at most 5x the floor, the same ratio at both sizes.
//
// Lists: undo and redo of one cell edit of a list of 100,000 rows (a number
// and a text each). The floor: copying the list's rows once. Goal: at most 2x.
//
// Typing into a list: 100 characters typed one at a time into one cell of
// such a list of 10,000 and of 100,000 rows through SetListEntryString, as
// the list editor sends every keystroke: one merged "Set list entry" step.
// The floor: one copy of the list's rows per keystroke. Goal: at most 2x the
// floor, the same ratio at both sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "data/ListDatabase.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseManager.h"
#include "editor/UndoChangeList.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kKeystrokes = 100;
constexpr char kTypedKey[] = "Line 5000";

// A project folder of its own holding "Text Database.txt" of lines lines,
// loaded into an editor root with an empty scene.
class TextProject {
public:
    explicit TextProject(int lines)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ks-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            mFolder = pattern;
        }
        std::ofstream file(mFolder + "/Text Database.txt", std::ios::binary);
        for (int i = 0; i < lines; ++i) {
            if (i % 1000 == 0) {
                file << "\n### Chapter " << i / 1000 << "\n\n";
            }
            file << "Line " << i << "=The text that line " << i << " shows, with a few words more ## note\n";
        }
        file.close();
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder + "/";
        mRoot.SelectEmptyScene();
        LoadTextDatabaseFromFilename("Text Database.txt");
    }
    ~TextProject()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    KS::TextDatabase& Database() const
    {
        return *mRoot.Root().Get<KS::TextDatabaseManager>()->GetTextDatabase(KS::TextDatabase::kDefaultName);
    }
    size_t FileSize() const { return Database().GetAsset()->GetText()->Length(); }

private:
    std::string mFolder;
    EditorTestRoot mRoot;
};

void TypeIntoOneKey(benchmark::State& state)
{
    TextProject project(int(state.range(0)));
    std::string typed;
    for (auto _ : state) {
        typed.clear();
        for (int i = 0; i < kKeystrokes; ++i) {
            typed.push_back(char('a' + i % 26));
            SetTextDatabaseValue("Default", kTypedKey, typed.c_str());
        }
        CloseUndoCheckpoint();
    }
    state.counters["file bytes"] = double(project.FileSize());
}

void CopyFileTextPerKeystroke(benchmark::State& state)
{
    TextProject project(int(state.range(0)));
    const KS::StringObject& text = *project.Database().GetAsset()->GetText();
    std::vector<char> copy(text.Length());
    for (auto _ : state) {
        for (int i = 0; i < kKeystrokes; ++i) {
            std::memcpy(copy.data(), text.CString(), text.Length());
            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK(TypeIntoOneKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyFileTextPerKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A project list of rows rows, each a number and a text.
struct ProjectList {
    explicit ProjectList(int rows)
    {
        root.SelectEmptyScene();
        lists = root.Root().Get<KS::Project>()->mLists;
        id = lists->CreateList();
        for (int row = 0; row < rows; ++row) {
            lists->Push(id, KS::ListDatabase::ListItem::Number(row));
            lists->AppendColumn(id, KS::ListDatabase::ListItem::Text("a cell of text", root.Pool()), row);
        }
    }

    EditorTestRoot root;
    KS::Handle<KS::ListDatabase> lists;
    uint64_t id = 0;
};

// The same with one cell edit recorded as the list editor records it.
struct ListEdit : ProjectList {
    explicit ListEdit(int rows) : ProjectList(rows)
    {
        KS::Handle<KS::UndoChangeList> step =
            KS::UndoManager::CreateCheckpoint<KS::UndoChangeList>("Set list entry", root.Pool());
        step->SetModifyBefore(id, KS::VariableSource::kProject, 0);
        lists->Set(id, KS::ListDatabase::ListItem::Text("edited", root.Pool()), rows / 2, 1);
        step->SetModifyAfter();
        root.Undo().SetUndoCheckpoint(step);
    }
};

void UndoRedoListEdit(benchmark::State& state)
{
    ListEdit edit(int(state.range(0)));
    for (auto _ : state) {
        Undo();
        Redo();
    }
}

void CopyListRows(benchmark::State& state)
{
    ListEdit edit(int(state.range(0)));
    const std::vector<KS::ListDatabase::Row>& rows = *edit.lists->GetRows(edit.id);
    for (auto _ : state) {
        std::vector<KS::ListDatabase::Row> copy = rows;
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(UndoRedoListEdit)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyListRows)->Arg(100000)->Unit(benchmark::kMicrosecond);

void TypeIntoOneCell(benchmark::State& state)
{
    ProjectList list(int(state.range(0)));
    const int row = int(state.range(0)) / 2;
    std::string typed;
    for (auto _ : state) {
        typed.clear();
        for (int i = 0; i < kKeystrokes; ++i) {
            typed.push_back(char('a' + i % 26));
            SetListEntryString(row, 1, typed.c_str(), list.id, int(KS::VariableSource::kProject), 0);
        }
        CloseUndoCheckpoint();
    }
}

void CopyRowsPerKeystroke(benchmark::State& state)
{
    ProjectList list(int(state.range(0)));
    const std::vector<KS::ListDatabase::Row>& rows = *list.lists->GetRows(list.id);
    for (auto _ : state) {
        for (int i = 0; i < kKeystrokes; ++i) {
            std::vector<KS::ListDatabase::Row> copy = rows;
            benchmark::DoNotOptimize(copy.data());
        }
    }
}

BENCHMARK(TypeIntoOneCell)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyRowsPerKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
