// The action editor writing a sequence back: WriteActionList over 1,000,
// 10,000 and 100,000 actions with one changed field each, a "Change" step per action.
// The floor, in the same run: KS::DuplicateFields of the same cell arrays
// twice (the step's before and after copies), released again.
// Goal: at most 2x, linear in size.
#include <benchmark/benchmark.h>

#include <vector>

#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/WaitAction.h"
#include "api/HostInterface.h"
#include "core/FieldInstance.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

struct WaitSequence {
    explicit WaitSequence(int count)
    {
        root.SelectEmptyScene();
        sequence = root.AddObject("Director", 0, 0)->AddComponent<KS::EventComponent>()->GetSequence();
        for (int i = 0; i < count; ++i) {
            sequence->AddAction(KS::WaitAction::kTypeIdentifier);
        }
    }

    EditorTestRoot root;
    KS::Handle<KS::ActionSequence> sequence;
};

void WriteActionListOneFieldEach(benchmark::State& state)
{
    WaitSequence scene(int(state.range(0)));
    const uint64_t id = scene.sequence->GetUniqueID();
    float seconds = 1.0f;
    for (auto _ : state) {
        ActionList* list = GetActionList(id);
        seconds += 1.0f;
        for (int32_t i = 0; i < list->count; ++i) {
            list->fields[i][0].value.floatValue = seconds;
            list->fields[i][0].modified = 1;
        }
        WriteActionList(list, id);
        // Undone and the steps dropped outside the clock, so the stack stays small.
        state.PauseTiming();
        KS::UndoManager& undo = scene.root.Undo();
        while (undo.GetCurrentIndex() >= 0) {
            undo.UndoLastCheckpoint();
        }
        undo.FlushCheckpoints();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DuplicateCellsTwice(benchmark::State& state)
{
    WaitSequence scene(int(state.range(0)));
    const ActionList* list = scene.sequence->GetInfo();
    for (auto _ : state) {
        for (int32_t i = 0; i < list->count; ++i) {
            const KS::StructDescription* description = list->infos[i]->description;
            KS::FieldInstance* before = KS::DuplicateFields(list->fields[i], description);
            KS::FieldInstance* after = KS::DuplicateFields(list->fields[i], description);
            benchmark::DoNotOptimize(before);
            benchmark::DoNotOptimize(after);
            KS::DestroyFields(before, description);
            KS::DestroyFields(after, description);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteActionListOneFieldEach)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DuplicateCellsTwice)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
