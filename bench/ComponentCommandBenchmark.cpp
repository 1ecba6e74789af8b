// The editor's building commands on many objects, each beside a floor doing
// the same work plainly in the same run:
// - DeleteGameObject of one object with n descendants (one level of n / 100
//   children of 99 children each), then Undo, which puts every object back
//   under its parent at its index; floor: the tree removed from the scene and
//   added back directly, each descendant re-parented at its index.
// - AddTagComponent with n objects selected, then Undo; floor: a tag added
//   to each object with AddComponent in a plain loop, then each taken away
//   with DestroyComponent, the processors dropping them in one pass as the
//   undo has them do.
// Goal: at most 1.5x the floors, and linear in n.
#include <benchmark/benchmark.h>

#include <vector>

#include "api/HostInterface.h"
#include "components/TagComponent.h"
#include "core/RootServices.h"
#include "editor/SelectionManager.h"
#include "scene/GameObject.h"
#include "scene/ProcessorRemovalBatch.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kGrandchildren = 99;

struct Tree {
    Handle<GameObject> root;
    std::vector<Handle<GameObject>> children;
    std::vector<std::vector<Handle<GameObject>>> grandchildren;  // by child, in child order
};

Tree Grow(const EditorTestRoot& root, int descendants)
{
    Tree tree;
    tree.root = root.AddObject("Root", 0.0f, 0.0f);
    for (int c = 0; c < descendants / (kGrandchildren + 1); ++c) {
        tree.children.push_back(root.AddChild(tree.root, "Child", float(c), 0.0f));
        tree.grandchildren.emplace_back();
        for (int g = 0; g < kGrandchildren; ++g) {
            tree.grandchildren.back().push_back(root.AddChild(tree.children.back(), "Leaf", float(g), 1.0f));
        }
    }
    return tree;
}

void CheckCount(benchmark::State& state, const EditorTestRoot& root, int32_t expected)
{
    if (root.Scene()->GetObjectCount() != expected) {
        state.SkipWithError("objects were lost");
    }
    state.counters["objects"] = double(state.range(0));
}

void DeleteTreeAndUndo(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const Tree tree = Grow(root, int(state.range(0)));
    const uint64_t id = tree.root->GetUniqueID();
    for (auto _ : state) {
        DeleteGameObject(id);
        Undo();
    }
    CheckCount(state, root, int32_t(state.range(0)) + 1);
}

void RemoveTreeAndReAdd(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const Tree tree = Grow(root, int(state.range(0)));
    KS::Scene& scene = *root.Scene();
    for (auto _ : state) {
        scene.RemoveObject(tree.root);
        scene.AddObject(tree.root);
        for (size_t c = 0; c < tree.children.size(); ++c) {
            tree.children[c]->SetParent(tree.root, int32_t(c));
            scene.AddObject(tree.children[c]);
            for (size_t g = 0; g < tree.grandchildren[c].size(); ++g) {
                tree.grandchildren[c][g]->SetParent(tree.children[c], int32_t(g));
                scene.AddObject(tree.grandchildren[c][g]);
            }
        }
    }
    CheckCount(state, root, int32_t(state.range(0)) + 1);
}

std::vector<Handle<GameObject>> Scatter(const EditorTestRoot& root, int count)
{
    std::vector<Handle<GameObject>> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(root.AddObject("Tagged", float(i % 100), float(i / 100)));
    }
    return objects;
}

void TagSelectionAndUndo(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const std::vector<Handle<GameObject>> objects = Scatter(root, int(state.range(0)));
    Handle<KS::SelectionManager> selection = KS::RootServices(root.Pool()).Get<KS::SelectionManager>();
    for (const Handle<GameObject>& object : objects) {
        selection->AddSelection(object);
    }
    if (selection->GetSelectedCount() != int32_t(objects.size())) {
        state.SkipWithError("not all objects were selected");
    }
    for (auto _ : state) {
        AddTagComponent();
        Undo();
    }
    if (objects.back()->GetComponentCount() != 0) {
        state.SkipWithError("undo left a tag");
    }
    state.counters["objects"] = double(state.range(0));
}

void AddComponentLoop(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    const std::vector<Handle<GameObject>> objects = Scatter(root, int(state.range(0)));
    KS::Scene& scene = *root.Scene();
    for (auto _ : state) {
        for (const Handle<GameObject>& object : objects) {
            object->AddComponent<KS::TagComponent>();
        }
        KS::ProcessorRemovalBatch batch;
        scene.SwapRemovalBatch(&batch);
        for (const Handle<GameObject>& object : objects) {
            object->DestroyComponent(object->GetComponentCount() - 1);
        }
        scene.SwapRemovalBatch(nullptr);
        batch.Apply();
    }
    state.counters["objects"] = double(state.range(0));
}

BENCHMARK(DeleteTreeAndUndo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveTreeAndReAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TagSelectionAndUndo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(AddComponentLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
