// Duplicating 1,000 selected objects in the editor: 100 parents of 9
// children, each child's action naming its parent, duplicated as one
// "Duplicate" step, then undone and redone (and undone again, so every
// iteration starts from the same scene). The floor, in the same run: the
// same trees written to one object-tree archive and read back as new
// objects, added to the scene, removed, added again and removed again.
// Goal: at most 2x the floor.
#include <benchmark/benchmark.h>

#include <vector>

#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/SetParentAction.h"
#include "api/HostInterface.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kParents = 100;
constexpr int kChildren = 9;

std::vector<Handle<GameObject>> Plant(const EditorTestRoot& root)
{
    std::vector<Handle<GameObject>> parents;
    for (int p = 0; p < kParents; ++p) {
        Handle<GameObject> parent = root.AddObject("Parent", float(p), 0.0f);
        parents.push_back(parent);
        for (int c = 0; c < kChildren; ++c) {
            Handle<GameObject> child = root.AddChild(parent, "Child", float(c), 1.0f);
            Handle<KS::ActionSequence> sequence = child->AddComponent<KS::EventComponent>()->GetSequence();
            auto action = KS::HandleCast<KS::SetParentAction>(sequence->AddAction(KS::SetParentAction::kTypeIdentifier));
            action->GetTarget()->SetValue(child->GetIdentifier());
            action->GetNewParent()->SetValue(parent->GetIdentifier());
        }
    }
    return parents;
}

void DuplicateUndoRedo(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const std::vector<Handle<GameObject>> parents = Plant(root);
    const int32_t count = root.Scene()->GetObjectCount();
    for (auto _ : state) {
        ClearSelected();
        for (const Handle<GameObject>& parent : parents) {
            AddSelected(parent->GetUniqueID());
        }
        DuplicateSelectedObjects();
        Undo();
        Redo();
        Undo();
    }
    if (root.Scene()->GetObjectCount() != count) {
        state.SkipWithError("the scene did not come back");
    }
    state.counters["objects"] = double(count);
}

void ArchiveAndReadBack(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const std::vector<Handle<GameObject>> parents = Plant(root);
    KS::Scene& scene = *root.Scene();
    const int32_t count = scene.GetObjectCount();
    std::vector<Handle<GameObject>> copies;
    for (auto _ : state) {
        copies.clear();
        KS::UnarchiveGameObject(KS::ArchiveGameObjects(parents, root.Pool()), copies, true, root.Pool());
        for (int pass = 0; pass < 2; ++pass) {
            for (const Handle<GameObject>& copy : copies) {
                scene.AddObject(copy);
            }
            scene.RecomputeAllSceneLayers();
            for (const Handle<GameObject>& copy : copies) {
                if (!copy->GetParent().Valid()) {
                    scene.RemoveObject(copy);
                }
            }
        }
    }
    if (scene.GetObjectCount() != count) {
        state.SkipWithError("the scene did not come back");
    }
    state.counters["objects"] = double(count);
}

BENCHMARK(DuplicateUndoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveAndReadBack)->Unit(benchmark::kMillisecond);

} // namespace
