// Deleting objects in the editor and undoing it: 100 parents of 99 children
// (10,000 objects) and 1,000 of them (100,000), all parents selected, the
// step performing the deletion and its undo restoring every object under its
// parent at its index with its exact local values and the scene's layers.
// The floor, in the same run: the same objects removed from the scene and
// added back directly, each child re-parented at its index. Goal: at most 2x
// the floor, and linear in the object count.
#include <benchmark/benchmark.h>

#include <vector>

#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kChildren = 99;

struct Forest {
    std::vector<Handle<GameObject>> parents;
    std::vector<std::vector<Handle<GameObject>>> children;  // by parent, in child order
};

Forest Plant(const EditorTestRoot& root, int objects)
{
    Forest forest;
    const int parents = objects / (kChildren + 1);
    for (int p = 0; p < parents; ++p) {
        Handle<GameObject> parent = root.AddObject("Parent", float(p), 0.0f);
        parent->SetLocalScale({2.0f, 0.5f});
        parent->SetLocalRotation(15.0f);
        forest.parents.push_back(parent);
        forest.children.emplace_back();
        for (int c = 0; c < kChildren; ++c) {
            forest.children.back().push_back(root.AddChild(parent, "Child", float(c), 1.0f));
        }
    }
    return forest;
}

void DeleteAndUndo(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const Forest forest = Plant(root, int(state.range(0)));
    KS::UndoManager& undo = root.Undo();
    for (auto _ : state) {
        Handle<KS::UndoCreateDeleteObject> step =
            KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", root.Pool());
        step->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
        for (const Handle<GameObject>& parent : forest.parents) {
            step->AddObject(parent);
        }
        step->Redo();
        undo.SetUndoCheckpoint(step);
        undo.UndoLastCheckpoint();
    }
    if (root.Scene()->GetObjectCount() != int32_t(state.range(0))) {
        state.SkipWithError("objects were lost");
    }
    state.counters["objects"] = double(state.range(0));
}

void RemoveAndReAdd(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const Forest forest = Plant(root, int(state.range(0)));
    KS::Scene& scene = *root.Scene();
    for (auto _ : state) {
        for (const Handle<GameObject>& parent : forest.parents) {
            scene.RemoveObject(parent);
        }
        for (size_t p = 0; p < forest.parents.size(); ++p) {
            scene.AddObject(forest.parents[p]);
            for (size_t c = 0; c < forest.children[p].size(); ++c) {
                forest.children[p][c]->SetParent(forest.parents[p], int32_t(c));
                scene.AddObject(forest.children[p][c]);
            }
        }
    }
    if (scene.GetObjectCount() != int32_t(state.range(0))) {
        state.SkipWithError("objects were lost");
    }
    state.counters["objects"] = double(state.range(0));
}

BENCHMARK(DeleteAndUndo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveAndReAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
