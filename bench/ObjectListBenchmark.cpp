// The objects pane's read of the scene: GetGameObjectAndEmptyFolderList over
// 10,000 and 100,000 saved objects (a third with an image, a third with a
// text box, some in folders, 100 empty folders), called again after no
// change (the caller copying the records out) and after a rename of one
// object. The floors, in the same run: a memcpy of as many records into a
// reused buffer, and the records filled one by one from a plain array of
// the same values. Goals: 1.5x the memcpy after no change, 2x after a rename.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/ObjectListCommands.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kEmptyFolders = 100;

void Populate(const EditorTestRoot& root, int objects)
{
    for (int i = 0; i < objects; ++i) {
        KS::Handle<KS::GameObject> object = root.AddObject("Object", float(i), 0.0f);
        if (i % 3 == 1) {
            object->AddComponent<KS::RenderImageComponent>();
        } else if (i % 3 == 2) {
            object->AddComponent<KS::TextComponent>();
        }
        if (i % 10 == 0) {
            object->SetLayerPath("Props/Trees");
        }
    }
    for (int f = 0; f < kEmptyFolders; ++f) {
        root.Scene()->AddEmptyFolderData(("Empty/" + std::to_string(f)).c_str(), f);
    }
}

void ListObjects(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    Populate(root, int(state.range(0)));
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectAndEmptyFolderList(&records, &count);
    std::vector<GameObjectRecord> copy(static_cast<size_t>(count));
    for (auto _ : state) {
        GetGameObjectAndEmptyFolderList(&records, &count);
        std::memcpy(copy.data(), records, sizeof(GameObjectRecord) * size_t(count));
        benchmark::DoNotOptimize(copy.data());
    }
    if (count != int(state.range(0)) + kEmptyFolders) {
        state.SkipWithError("records were lost");
    }
    state.counters["objects"] = double(state.range(0));
}

void ListObjectsAfterARename(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    Populate(root, int(state.range(0)));
    KS::Handle<KS::GameObject> renamed = root.Scene()->GetObject(0);
    const GameObjectRecord* records = nullptr;
    int count = 0;
    int turn = 0;
    for (auto _ : state) {
        KS::ObjectInfo info = renamed->GetInfo();
        info.name = ++turn % 2 == 0 ? "Renamed" : "Object";
        renamed->UpdateInfo(info);
        GetGameObjectAndEmptyFolderList(&records, &count);
        benchmark::DoNotOptimize(records);
    }
    state.counters["objects"] = double(state.range(0));
}

void CopyRecords(benchmark::State& state)
{
    const std::vector<GameObjectRecord> source(size_t(state.range(0) + kEmptyFolders));
    std::vector<GameObjectRecord> copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), sizeof(GameObjectRecord) * source.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = double(state.range(0));
}

void FillFromPlainArray(benchmark::State& state)
{
    const int objects = int(state.range(0)) + kEmptyFolders;
    const std::string name = "Object";
    std::vector<GameObjectRecord> source(static_cast<size_t>(objects));
    for (int i = 0; i < objects; ++i) {
        source[size_t(i)] = {name.c_str(), nullptr, uint64_t(i), i, 1, 0, 1 + i % 3, 0, uint64_t(i) * 7};
    }
    std::vector<GameObjectRecord> buffer;
    for (auto _ : state) {
        buffer.clear();
        for (const GameObjectRecord& record : source) {
            GameObjectRecord copy;
            copy.name = record.name;
            copy.layerPath = record.layerPath;
            copy.id = record.id;
            copy.layer = record.layer;
            copy.enabled = record.enabled;
            copy.parentId = record.parentId;
            copy.kind = record.kind;
            copy.locked = record.locked;
            copy.persistentId = record.persistentId;
            buffer.push_back(copy);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["objects"] = double(state.range(0));
}

BENCHMARK(ListObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ListObjectsAfterARename)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillFromPlainArray)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
