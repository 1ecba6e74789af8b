// The Objects pane's two selection edits over a whole scene: a Shift-click
// range from the first row to the last of a flat scene (`PaneRows::AddRange`,
// what the pane runs after the click), and collapsing a parent whose every
// descendant is selected (the pane's `RemoveSelectedList` of its depth-first
// descendants). Beside a floor doing the same bookkeeping plainly: a flag set
// on each object and its id appended to an ordered list, or cleared and the list
// compacted, the flag being one on each object's editor record (its lock).
// Sizes 10,000 and 100,000 objects.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "core/ObjectTracker.h"
#include "panes/PaneRows.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

// An editor root with n objects: flat, or one parent holding the others.
class SelectionBench {
public:
    SelectionBench(int count, bool tree) : mCount(count), mTree(tree)
    {
        mRoot.SelectEmptyScene();
        KS::Handle<KS::GameObject> parent;
        for (int i = 0; i < count; ++i) {
            KS::Handle<KS::GameObject> object =
                tree && i > 0 ? mRoot.AddChild(parent, "Object", float(i % 1000), float(i / 1000))
                              : mRoot.AddObject("Object", float(i % 1000), float(i / 1000));
            if (i == 0) {
                parent = object;
            }
        }
        mRoot.RunFrames(1);
        const GameObjectRecord* records = nullptr;
        int listed = 0;
        GetGameObjectList(&records, &listed);
        for (int i = 0; i < listed; ++i) {
            mOrder.push_back(records[i].id);
            mObjects.push_back(KS::Handle<KS::GameObject>(
                static_cast<KS::GameObject*>(KS::ObjectTracker::GetInstance()->AcquireObject(records[i].id))));
            mObjects.back()->ReleaseReference();
        }
    }

    int Count() const { return mCount; }
    bool IsTree() const { return mTree; }
    // The rows' ids in drawn order: a parent before its children.
    const std::vector<uint64_t>& Order() const { return mOrder; }
    // The same rows' objects.
    const std::vector<KS::Handle<KS::GameObject>>& Objects() const { return mObjects; }

private:
    int mCount;
    bool mTree;
    EditorTestRoot mRoot;
    std::vector<uint64_t> mOrder;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
};

// One scene at a time: its root is the current one the commands act on.
SelectionBench& Bench(int count, bool tree)
{
    static std::unique_ptr<SelectionBench> bench;
    if (bench == nullptr || bench->Count() != count || bench->IsTree() != tree) {
        bench.reset();
        bench = std::make_unique<SelectionBench>(count, tree);
    }
    return *bench;
}

// The floors' flag on every object.
void LockAll(const std::vector<KS::Handle<KS::GameObject>>& objects, bool locked)
{
    for (const KS::Handle<KS::GameObject>& object : objects) {
        object->SetLocked(locked);
    }
}

void BM_ShiftClickRange(benchmark::State& state)
{
    const SelectionBench& bench = Bench(int(state.range(0)), false);
    const std::vector<uint64_t>& order = bench.Order();
    for (auto _ : state) {
        state.PauseTiming();
        SetSelected(order.front());
        state.ResumeTiming();
        KS::PaneRows::AddRange(order, order.back());
    }
    if (GetSelectedCount() != int(order.size())) {
        state.SkipWithError("the range did not select every row");
    }
}
BENCHMARK(BM_ShiftClickRange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of both: a flag on each object in row order, and the ordered list of ids.
void BM_ShiftClickRangeFloor(benchmark::State& state)
{
    const SelectionBench& bench = Bench(int(state.range(0)), false);
    const std::vector<uint64_t>& order = bench.Order();
    const std::vector<KS::Handle<KS::GameObject>>& objects = bench.Objects();
    std::vector<uint64_t> list;
    for (auto _ : state) {
        state.PauseTiming();
        LockAll(objects, false);
        objects.front()->SetLocked(true);
        list.assign(1, order.front());
        state.ResumeTiming();
        for (size_t i = 1; i < objects.size(); ++i) {
            if (!objects[i]->GetLocked()) {
                objects[i]->SetLocked(true);
                list.push_back(order[i]);
            }
        }
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_ShiftClickRangeFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CollapseSelectedParent(benchmark::State& state)
{
    const SelectionBench& bench = Bench(int(state.range(0)), true);
    const std::vector<uint64_t>& order = bench.Order();
    const std::vector<uint64_t> descendants(order.begin() + 1, order.end());
    for (auto _ : state) {
        state.PauseTiming();
        SetSelected(order.front());
        AddSelectedList(descendants.data(), int(descendants.size()));
        state.ResumeTiming();
        RemoveSelectedList(descendants.data(), int(descendants.size()));
    }
    if (GetSelectedCount() != 1) {
        state.SkipWithError("the collapse left descendants selected");
    }
}
BENCHMARK(BM_CollapseSelectedParent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CollapseSelectedParentFloor(benchmark::State& state)
{
    const SelectionBench& bench = Bench(int(state.range(0)), true);
    const std::vector<uint64_t>& order = bench.Order();
    const std::vector<KS::Handle<KS::GameObject>>& objects = bench.Objects();
    std::vector<uint64_t> list;
    for (auto _ : state) {
        state.PauseTiming();
        LockAll(objects, true);
        list = order;
        state.ResumeTiming();
        for (size_t i = 1; i < objects.size(); ++i) {
            objects[i]->SetLocked(false);
        }
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (objects[i]->GetLocked()) {
                list[kept++] = list[i];
            }
        }
        list.resize(kept);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CollapseSelectedParentFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
