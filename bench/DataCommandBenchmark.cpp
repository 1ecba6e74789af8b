// The data commands as the panes call them.
//
// Typing: 100 characters typed one at a time into one cell of a project list
// of 10,000 and of 100,000 rows (a number and a text each) through
// SetListEntryString, as the list editor sends every keystroke: one merged
// "Set list entry" step. The floor, in the same run: one copy of the list's
// rows per keystroke. Goal: at most 2x the floor, the same ratio at both sizes.
//
// Listing: GetVariableNames over 10,000 scene variables, released again. The
// floor: copying 10,000 records. Goal: at most 2x.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "data/VariableRecord.h"
#include "project/Project.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kKeystrokes = 100;
constexpr int kProjectSource = 1;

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

void TypeIntoOneCell(benchmark::State& state)
{
    ProjectList list(int(state.range(0)));
    const int row = int(state.range(0)) / 2;
    std::string typed;
    for (auto _ : state) {
        typed.clear();
        for (int i = 0; i < kKeystrokes; ++i) {
            typed.push_back(char('a' + i % 26));
            SetListEntryString(row, 1, typed.c_str(), list.id, kProjectSource, 0);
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

struct SceneVariables {
    explicit SceneVariables(int count)
    {
        root.SelectEmptyScene();
        KS::VariableDatabase& variables = *root.Scene()->GetSceneVariables();
        for (int i = 0; i < count; ++i) {
            variables.Create(("Variable " + std::to_string(i)).c_str(), double(i));
        }
        variables.GetNames(records, false, nullptr);
    }

    EditorTestRoot root;
    std::vector<KS::VariableRecord> records;
};

void ListVariableNames(benchmark::State& state)
{
    SceneVariables scene(int(state.range(0)));
    for (auto _ : state) {
        VariableNames names = GetVariableNames(0, false, false);
        benchmark::DoNotOptimize(names.records);
        ReleaseVariableNames(names);
    }
}

void CopyVariableRecords(benchmark::State& state)
{
    SceneVariables scene(int(state.range(0)));
    for (auto _ : state) {
        auto* copy = new VariableRecord[scene.records.size()];
        for (size_t i = 0; i < scene.records.size(); ++i) {
            const KS::VariableRecord& record = scene.records[i];
            copy[i] = {record.name, record.id, record.ownerIdentifier, record.sourceTag};
        }
        benchmark::DoNotOptimize(copy);
        delete[] copy;
    }
}

BENCHMARK(ListVariableNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyVariableRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
