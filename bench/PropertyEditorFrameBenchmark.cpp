// One property-editor frame on a component of 200 reflected fields (integers,
// floats, texts, flags, text lists): the inspector reads the live cells, the
// user changes one, and the edit is written back and merged into the open
// undo step, which replaces its owned copy of the cells. The floor, in the
// same run: one DuplicateFields of the same cells, freed again. Goal: at most
// 3x the floor.
#include <benchmark/benchmark.h>

#include "api/ComponentFieldCommands.h"
#include "api/UndoCommands.h"
#include "core/FieldInstance.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/FieldTestComponent.h"

namespace {

// Texts and lists filled, so the copies have texts to own.
uint64_t MakeObject(const EditorTestRoot& root)
{
    KS::Handle<KS::GameObject> object = root.AddObject("Inspected", 0.0f, 0.0f);
    object->AddComponent<FieldTestComponent>();
    const uint64_t id = object->GetUniqueID();
    FieldInstance* cells = GetComponentFields(id, 0);
    for (int i = 0; i < FieldTestComponent::kFieldCount; ++i) {
        if (FieldTestComponent::KindOf(i) == FieldTestComponent::kTextList) {
            cells[i].elementCount = FieldTestComponent::kListCapacity;
            for (int e = 0; e < FieldTestComponent::kListCapacity; ++e) {
                cells[i].value.elements[e].value.text = "an element of a list";
            }
        } else if (FieldTestComponent::KindOf(i) == FieldTestComponent::kText) {
            cells[i].value.text = "a text field's value";
        }
    }
    UpdateComponentFields(id, 0, cells);
    return id;
}

void PropertyEditorFrame(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const uint64_t id = MakeObject(root);
    int32_t value = 0;
    for (auto _ : state) {
        FieldInstance* cells = GetComponentFields(id, 0);
        cells[0].value.intValue = ++value;
        cells[0].modified = 1;
        UpdateComponentFields(id, 0, cells);
    }
    if (root.Undo().GetCheckpointCount() != 1) {
        state.SkipWithError("the edits did not merge into one step");
    }
}

void DuplicateOnce(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const uint64_t id = MakeObject(root);
    const KS::StructDescription* description = GetComponentDescription(id, 0);
    const FieldInstance* cells = GetComponentFields(id, 0);
    for (auto _ : state) {
        FieldInstance* copy = KS::DuplicateFields(cells, description);
        benchmark::DoNotOptimize(copy);
        KS::DestroyFields(copy, description);
    }
}

BENCHMARK(PropertyEditorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(DuplicateOnce)->Unit(benchmark::kMicrosecond);

} // namespace
