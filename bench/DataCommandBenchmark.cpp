// The variable listing the pickers and the Variables pane ask for every frame:
// GetVariableNames over 10,000 and 100,000 scene variables, released again.
// The floor, in the same run: copying as many records into a new array.
// Goal: at most 2x, linear in size. (Typing into a list cell is timed in
// DataUndoBenchmark, beside the list's undo.)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "data/VariableDatabase.h"
#include "data/VariableRecord.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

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
