// The object tools' bodies on a scene of 100,000 objects, called on the main
// thread as the dispatch calls them, each beside a floor doing the same work
// plainly through the command interface:
// - get_game_object_list, a page of 200 with details and transforms at
//   offsets 0 and 99,800 of the 100,000 names matching the filter, beside
//   GetGameObjectList, a loop filtering the names and the same items written
//   with DescribeObject, GetObjectWorldTransform and snprintf. Goal 2x, flat
//   in the offset.
// - set_game_object_draw_order of a run of 10,000, beside
//   SetObjectLayersAndPaths with the same arrays. Goal 1.5x.
// - duplicate_game_object of 100 items, beside DuplicateObject and two
//   GetGameObjectList calls for each. Goal 1.3x.
// Each iteration's steps are undone untimed, so every one starts from the
// same scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "api/ObjectClipboardCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "mcp/json.h"
#include "mcpserver/ObjectTools.h"
#include "mcpserver/ServerThread.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kPage = 200;
constexpr int kRun = 10000;        // every tenth object
constexpr int kRunPosition = 50000;
constexpr int kDuplicates = 100;
constexpr const char* kFilter = "object";

// The scene of 100,000 named objects and the shell the bodies act through.
class ObjectScene {
public:
    ObjectScene()
    {
        mRoot.SelectEmptyScene();
        for (int i = 0; i < kObjects; ++i) {
            mRoot.AddObject(("Object " + std::to_string(i)).c_str(), float(i % 1000), float(i / 1000));
        }
        KS::ServerThread::Record(&mEditor);
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        for (int i = 0; i < count; ++i) {
            mIDs.push_back(records[i].id);
        }
    }
    ~ObjectScene() { KS::ServerThread::Forget(&mEditor); }

    const std::vector<uint64_t>& IDs() const { return mIDs; }
    bool Whole() const
    {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        return count == kObjects;
    }

private:
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    std::vector<uint64_t> mIDs;
};

std::string Identifier(uint64_t objectID)
{
    return std::to_string(GetGameObjectPersistentID(objectID));
}

void UndoSteps(benchmark::State& state, int steps)
{
    state.PauseTiming();
    for (int step = 0; step < steps; ++step) {
        Undo();
    }
    state.ResumeTiming();
}

void ListPage(benchmark::State& state)
{
    ObjectScene scene;
    const mcp::json arguments = {{"name", kFilter},
                                 {"includeDetails", true},
                                 {"includeTransform", true},
                                 {"offset", state.range(0)},
                                 {"limit", kPage}};
    size_t bytes = 0;
    for (auto _ : state) {
        const mcp::json result = KS::get_game_object_list_handler(arguments, "");
        bytes = result[0]["text"].get_ref<const std::string&>().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["reply_bytes"] = double(bytes);
}
BENCHMARK(ListPage)->Arg(0)->Arg(kObjects - kPage)->Unit(benchmark::kMillisecond);

// The floor: the records filtered by name, the page's items written by hand.
void ListPageFloor(benchmark::State& state)
{
    ObjectScene scene;
    const size_t offset = size_t(state.range(0));
    std::string text;
    for (auto _ : state) {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        text.clear();
        size_t matches = 0;
        for (int i = 0; i < count; ++i) {
            const GameObjectRecord& record = records[i];
            if (record.name == nullptr || strcasestr(record.name, kFilter) == nullptr) {
                continue;
            }
            if (matches >= offset && matches < offset + kPage) {
                ObjectInfo info = {};
                DescribeObject(&info, record.id);
                float world[5] = {};
                GetObjectWorldTransform(record.id, &world[0], &world[1], &world[2], &world[3], &world[4]);
                char item[512];
                std::snprintf(item, sizeof(item),
                              "{\"name\":\"%s\",\"persistentIdentifier\":\"%" PRIu64 "\",\"layer\":%d,\"layerPath\":"
                              "\"%s\",\"enabled\":%s,\"parentIdentifier\":\"%" PRIu64 "\",\"localTransform\":"
                              "{\"position\":{\"x\":%.17g,\"y\":%.17g},\"rotation\":%.17g,\"scale\":{\"x\":%.17g,"
                              "\"y\":%.17g}},\"worldTransform\":{\"position\":{\"x\":%.17g,\"y\":%.17g},\"rotation\":"
                              "%.17g,\"scale\":{\"x\":%.17g,\"y\":%.17g}}},",
                              record.name, record.persistentId, record.layer,
                              record.layerPath != nullptr ? record.layerPath : "", record.enabled ? "true" : "false",
                              GetGameObjectPersistentID(record.parentId), double(info.x), double(info.y),
                              double(info.rotation), double(info.scaleX), double(info.scaleY), double(world[0]),
                              double(world[1]), double(world[2]), double(world[3]), double(world[4]));
                text += item;
            }
            ++matches;
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["reply_bytes"] = double(text.size());
}
BENCHMARK(ListPageFloor)->Arg(0)->Arg(kObjects - kPage)->Unit(benchmark::kMillisecond);

std::vector<uint64_t> Run(const ObjectScene& scene)
{
    std::vector<uint64_t> run;
    for (int i = 0; i < kRun; ++i) {
        run.push_back(scene.IDs()[size_t(i) * (kObjects / kRun)]);
    }
    return run;
}

void DrawOrderRun(benchmark::State& state)
{
    ObjectScene scene;
    mcp::json identifiers = mcp::json::array();
    for (const uint64_t objectID : Run(scene)) {
        identifiers.push_back(Identifier(objectID));
    }
    const mcp::json arguments = {{"persistentIdentifiers", identifiers}, {"layer", kRunPosition}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(KS::set_game_object_draw_order_handler(arguments, ""));
        UndoSteps(state, 1);
    }
    if (!scene.Whole()) {
        state.SkipWithError("objects were lost");
    }
}
BENCHMARK(DrawOrderRun)->Unit(benchmark::kMillisecond);

// The floor: the layer command with the arrays the tool passes, made once.
void DrawOrderRunFloor(benchmark::State& state)
{
    ObjectScene scene;
    const std::vector<uint64_t> run = Run(scene);
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < scene.IDs().size(); ++i) {
        if (i % (kObjects / kRun) != 0) {
            ids.push_back(scene.IDs()[i]);
        }
    }
    ids.insert(ids.begin() + kRunPosition, run.begin(), run.end());
    std::vector<std::string> paths(ids.size());
    std::vector<const char*> pathTexts;
    for (const std::string& path : paths) {
        pathTexts.push_back(path.c_str());
    }
    for (auto _ : state) {
        SetObjectLayersAndPaths(ids.data(), pathTexts.data(), int(ids.size()), 0);
        UndoSteps(state, 1);
    }
    if (!scene.Whole()) {
        state.SkipWithError("objects were lost");
    }
}
BENCHMARK(DrawOrderRunFloor)->Unit(benchmark::kMillisecond);

void DuplicateItems(benchmark::State& state)
{
    ObjectScene scene;
    mcp::json items = mcp::json::array();
    for (int i = 0; i < kDuplicates; ++i) {
        items.push_back({{"persistentIdentifier", Identifier(scene.IDs()[size_t(i) * 1000])}});
    }
    const mcp::json arguments = {{"items", items}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(KS::duplicate_game_object_handler(arguments, ""));
        UndoSteps(state, kDuplicates);
    }
    if (!scene.Whole()) {
        state.SkipWithError("the scene did not come back");
    }
}
BENCHMARK(DuplicateItems)->Unit(benchmark::kMillisecond);

// The floor: each copy made, with the list read before and after it.
void DuplicateItemsFloor(benchmark::State& state)
{
    ObjectScene scene;
    for (auto _ : state) {
        for (int i = 0; i < kDuplicates; ++i) {
            const GameObjectRecord* records = nullptr;
            int count = 0;
            GetGameObjectList(&records, &count);
            benchmark::DoNotOptimize(records);
            DuplicateObject(scene.IDs()[size_t(i) * 1000]);
            GetGameObjectList(&records, &count);
            benchmark::DoNotOptimize(records);
        }
        UndoSteps(state, kDuplicates);
    }
    if (!scene.Whole()) {
        state.SkipWithError("the scene did not come back");
    }
}
BENCHMARK(DuplicateItemsFloor)->Unit(benchmark::kMillisecond);

} // namespace
