// The logic actions' per-frame and per-run work beside floors in the same run:
// 10,000 running sequences that each set a variable from an expression every
// frame, beside evaluating the same compiled expression and writing the same
// variable in a plain loop; and sorting a 100,000-row list by its first
// column, beside std::stable_sort of the same numbers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/ExpressionUtils.h"
#include "actions/ManipulateListAction.h"
#include "actions/RepeatAction.h"
#include "actions/SetVariableAction.h"
#include "actions/WaitAction.h"
#include "core/Expression.h"
#include "core/ExpressionVariable.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;

constexpr int kSequences = 10000;
constexpr const char* kExpression = "Score * 2 + Bonus / 3 - 1";

// A player root with a project, a time manager of fixed 1/60 s frames and an
// action monitor: what the action processor of a scene drives.
struct LogicRoot {
    TestRootBuilder builder{KS::AppRoot::kModePlayer};
    Handle<KS::TimeManager> time = builder.Add<KS::TimeManager>();
    Handle<KS::Project> project = builder.Add<KS::Project>();
    Handle<KS::ActionMonitor> monitor = builder.Add<KS::ActionMonitor>();
    uint64_t score = 0;
    uint64_t bonus = 0;

    LogicRoot()
    {
        time->SetFixedDelta(1.0f / 60.0f);
        score = project->mVariables->Create("Score", 7.0);
        bonus = project->mVariables->Create("Bonus", 3.0);
    }
    KS::ValueReference Bound(const char* name) const
    {
        KS::ValueReference reference;
        reference.LinkToVariable(project->mVariables->GetIdentifier(name), Handle<KS::GameObjectReference>());
        return reference;
    }
    void Frame() const
    {
        time->NextFrame();
        monitor->UpdateActions();
    }
};

// Each sequence repeats "Out<i> = expression" and a wait shorter than a
// frame, so every frame its wait ends and the next run sets the variable again.
void BM_SetVariableSequencesPerFrame(benchmark::State& state)
{
    LogicRoot root;
    std::vector<Handle<KS::ActionSequence>> scripts;
    scripts.reserve(kSequences);
    for (int i = 0; i < kSequences; ++i) {
        Handle<KS::ActionSequence> script = root.builder.Make<KS::ActionSequence>();
        Handle<KS::RepeatAction> repeat = KS::HandleCast<KS::RepeatAction>(script->AddAction('ATRP'));
        repeat->SetCount(KS::ValueReference(1e18));
        Handle<KS::SetVariableAction> set =
            KS::HandleCast<KS::SetVariableAction>(repeat->GetSequence()->AddAction('ATSV'));
        const std::string name = "Out" + std::to_string(i);
        root.project->mVariables->Create(name.c_str(), 0.0);
        set->SetTarget(root.Bound(name.c_str()));
        set->SetExpression(kExpression);
        KS::HandleCast<KS::WaitAction>(repeat->GetSequence()->AddAction('ATWT'))->SetSeconds(KS::ValueReference(0.001));
        root.monitor->RunAction(script, "", Handle<KS::GameObject>(), KS::kDebugTagNone);
        scripts.push_back(script);
    }
    root.Frame();  // all of them in the running list
    for (auto _ : state) {
        root.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kSequences);
    state.counters["sequences"] = double(root.monitor->GetRunningActions().size());
}
BENCHMARK(BM_SetVariableSequencesPerFrame)->Unit(benchmark::kMillisecond);

// The floor: the same compiled expression evaluated and the same variables written, 10,000 times.
void BM_SetVariableFloor(benchmark::State& state)
{
    LogicRoot root;
    std::vector<KS::ValueReference> targets;
    for (int i = 0; i < kSequences; ++i) {
        const std::string name = "Out" + std::to_string(i);
        root.project->mVariables->Create(name.c_str(), 0.0);
        targets.push_back(root.Bound(name.c_str()));
    }
    std::vector<KS::ExpressionVariable> names;
    KS::ExpressionUtils::SetupExpressionMap(names, Handle<KS::GameObject>(), root.builder.Pool());
    std::unique_ptr<KS::Expression> compiled;
    KS::ExpressionUtils::PreParseExpression(KS::StringObject::CreateFromCString(kExpression, root.builder.Pool()),
                                            compiled, names, "the floor");
    if (compiled == nullptr) {
        state.SkipWithError("the benchmark's expression does not compile");
        return;
    }
    for (auto _ : state) {
        root.time->NextFrame();
        for (KS::ValueReference& target : targets) {
            target.Set(compiled->Evaluate(), root.builder.Pool());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSequences);
}
BENCHMARK(BM_SetVariableFloor)->Unit(benchmark::kMillisecond);

constexpr int kRows = 100000;

// The same shuffled numbers every run.
std::vector<double> RowValues()
{
    std::srand(1234);
    std::vector<double> values(kRows);
    for (double& value : values) {
        value = double(std::rand() % 50000) / 7.0;
    }
    return values;
}

// Sort Rows of a Manipulate List action over rows of three number cells.
void BM_SortListRows(benchmark::State& state)
{
    LogicRoot root;
    KS::ListDatabase& lists = *root.project->mLists;
    const uint64_t list = lists.CreateList();
    std::vector<KS::ListDatabase::Row> rows;
    for (double value : RowValues()) {
        rows.push_back({KS::ListDatabase::ListItem::Number(value), KS::ListDatabase::ListItem::Number(1.0),
                        KS::ListDatabase::ListItem::Number(2.0)});
    }
    Handle<KS::ActionSequence> script = root.builder.Make<KS::ActionSequence>();
    Handle<KS::ManipulateListAction> sort = KS::HandleCast<KS::ManipulateListAction>(script->AddAction('ATML'));
    sort->SetList(lists.GetListReference(list, Handle<KS::GameObject>()));
    sort->SetOperation(KS::ManipulateListAction::kSortRows);
    for (auto _ : state) {
        state.PauseTiming();
        lists.SetRows(list, rows);
        state.ResumeTiming();
        root.monitor->RunAction(script, "", Handle<KS::GameObject>(), KS::kDebugTagNone);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortListRows)->Unit(benchmark::kMillisecond);

void BM_SortListRowsFloor(benchmark::State& state)
{
    const std::vector<double> values = RowValues();
    std::vector<double> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        sorted = values;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortListRowsFloor)->Unit(benchmark::kMillisecond);

} // namespace
