// The action and prefab tools' bodies as the dispatch runs them, each beside
// a floor doing the same work plainly through the command interface:
// - add_actions of 100 and 1,000 Set Text items with a field each into one
//   sequence, beside AddActionAtIndex, GetActionList, the same cell write and
//   WriteActionList in a loop. Goal 1.5x, the time per item flat.
// - get_action_sequence with its branches over a chain of 1,000 nested
//   sequences, beside reading each list and printing its cells with snprintf.
//   Goal 2x.
// - The build step of add_to_scene for 1,000 regions in a scene of 10,000
//   objects, beside CreateRegion and two GetGameObjectList calls per item.
//   Goal 1.3x.
// Each iteration's steps are undone untimed, so every one starts from the
// same scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "core/StructDescription.h"
#include "mcp/json.h"
#include "mcpserver/ActionTools.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/PrefabTools.h"
#include "mcpserver/ServerThread.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int32_t kSetText = 'ATST';
constexpr int32_t kRepeat = 'ATRP';
constexpr int32_t kWait = 'ATWT';
constexpr int32_t kKeyCell = 2;  // Set Text's "Text key"
constexpr int kNested = 1000;
constexpr int kSceneObjects = 10000;
constexpr int kRegions = 1000;

// An empty scene with one object whose Event component holds the sequence
// the tools edit, and the shell the bodies act through.
class ActionScene {
public:
    ActionScene()
    {
        mRoot.SelectEmptyScene();
        KS::ServerThread::Record(&mEditor);
        mObject = CreateEmptyGameObject();
        SetSelected(mObject);
        AddEventComponent();
        ClearSelected();
        ::ObjectInfo info = {};
        DescribeObject(&info, mObject);
        for (int index = 0; index < info.componentCount; ++index) {
            const KS::StructDescription* description = GetComponentDescription(mObject, index);
            if (description != nullptr && description->typeIdentifier == 'EVNT') {
                mSequence = GetComponentFields(mObject, index)[1].value.id;
            }
        }
        CloseUndoCheckpoint();
    }
    ~ActionScene() { KS::ServerThread::Forget(&mEditor); }

    uint64_t Object() const { return mObject; }
    uint64_t Sequence() const { return mSequence; }
    EditorTestRoot& Root() { return mRoot; }
    // Undoes steps steps.
    static void Undo(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            ::Undo();
        }
    }

private:
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    uint64_t mObject = 0;
    uint64_t mSequence = 0;
};

void BM_AddActionsTool(benchmark::State& state)
{
    ActionScene scene;
    const int items = int(state.range(0));
    mcp::json list = mcp::json::array();
    for (int item = 0; item < items; ++item) {
        list.push_back({{"typeID", kSetText}, {"fields", {{{"fieldID", 'STKY'}, {"value", "Passage"}}}}});
    }
    const mcp::json arguments = {{"actionID", std::to_string(scene.Sequence())},
                                 {"gameObjectID", std::to_string(GetGameObjectPersistentID(scene.Object()))},
                                 {"actions", {{"items", list}}}};
    for (auto _ : state) {
        const mcp::json reply = KS::add_actions_tool_handler(arguments, "");
        benchmark::DoNotOptimize(reply);
        state.PauseTiming();
        if (GetActionList(scene.Sequence())->count != items) {
            state.SkipWithError("the actions were not added");
        }
        ActionScene::Undo(2 * items);
        state.ResumeTiming();
    }
    state.counters["per_item"] = benchmark::Counter(double(items), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddActionsTool)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AddActionsFloor(benchmark::State& state)
{
    ActionScene scene;
    const int items = int(state.range(0));
    const std::string key = "Passage";
    for (auto _ : state) {
        for (int item = 0; item < items; ++item) {
            AddActionAtIndex(kSetText, scene.Sequence(), -1);
            ActionList* list = GetActionList(scene.Sequence());
            FieldInstance& cell = list->fields[list->count - 1][kKeyCell];
            cell.value.text = key.c_str();
            cell.modified = 1;
            WriteActionList(list, scene.Sequence());
        }
        CloseUndoCheckpoint();
        state.PauseTiming();
        ActionScene::Undo(2 * items);
        state.ResumeTiming();
    }
    state.counters["per_item"] = benchmark::Counter(double(items), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddActionsFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A chain of nested sequences, each holding a Wait and a Repeat running the next.
std::vector<uint64_t> NestedChain(uint64_t top)
{
    std::vector<uint64_t> chain = {top};
    for (int depth = 0; depth < kNested; ++depth) {
        AddActionAtIndex(kWait, chain.back(), -1);
        const ActionList* list = AddActionAtIndex(kRepeat, chain.back(), -1);
        chain.push_back(list->fields[list->count - 1][1].value.id);
    }
    CloseUndoCheckpoint();
    return chain;
}

void BM_ActionSequenceTool(benchmark::State& state)
{
    ActionScene scene;
    NestedChain(scene.Sequence());
    const mcp::json arguments = {{"actionID", std::to_string(scene.Sequence())},
                                 {"gameObjectID", std::to_string(GetGameObjectPersistentID(scene.Object()))},
                                 {"getSubActions", true}};
    size_t bytes = 0;
    for (auto _ : state) {
        const mcp::json reply = KS::get_action_sequence_handler(arguments, "");
        bytes = reply[0]["text"].get_ref<const std::string&>().size();
    }
    state.counters["reply_bytes"] = double(bytes);
}
BENCHMARK(BM_ActionSequenceTool)->Unit(benchmark::kMillisecond);

void BM_ActionSequenceFloor(benchmark::State& state)
{
    ActionScene scene;
    const std::vector<uint64_t> chain = NestedChain(scene.Sequence());
    std::string text;
    for (auto _ : state) {
        text.clear();
        char buffer[128];
        for (const uint64_t sequence : chain) {
            const ActionList* list = GetActionList(sequence);
            for (int32_t action = 0; list != nullptr && action < list->count; ++action) {
                const KS::StructDescription* description = list->infos[action]->description;
                text += description->name;
                for (int32_t field = 0; field < description->fieldCount; ++field) {
                    const FieldInstance& cell = list->fields[action][field];
                    const int length =
                        description->fields[field].type == KS::FieldType::kFloat
                            ? std::snprintf(buffer, sizeof(buffer), "%s %u %g,", description->fields[field].label,
                                            cell.id, double(cell.value.floatValue))
                            : std::snprintf(buffer, sizeof(buffer), "%s %u %" PRIu64 ",",
                                            description->fields[field].label, cell.id, cell.value.id);
                    text.append(buffer, size_t(length));
                }
            }
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = double(text.size());
}
BENCHMARK(BM_ActionSequenceFloor)->Unit(benchmark::kMillisecond);

// The scene of 10,000 objects the regions join.
void FillScene(EditorTestRoot& root)
{
    for (int i = 0; i < kSceneObjects; ++i) {
        root.AddObject(("Object " + std::to_string(i)).c_str(), float(i % 100), float(i / 100));
    }
    CloseUndoCheckpoint();
}

// The build step as the tool runs it: posted from a request thread, run by this thread's dispatch.
void BM_AddToSceneBuild(benchmark::State& state)
{
    ActionScene scene;
    FillScene(scene.Root());
    mcp::json regions = {{"items", mcp::json::array()}};
    for (int item = 0; item < kRegions; ++item) {
        regions["items"].push_back({{"type", "region"}});
    }
    KS::DispatchQueue::Open();
    for (auto _ : state) {
        bool done = false;
        std::thread request([&] {
            benchmark::DoNotOptimize(KS::add_to_scene_handler(regions, ""));
            done = true;
        });
        while (KS::DispatchQueue::QueuedCount() == 0) {
            std::this_thread::yield();
        }
        KS::DispatchQueue::RunQueued();
        request.join();
        state.PauseTiming();
        if (!done) {
            state.SkipWithError("add_to_scene was not answered");
        }
        ActionScene::Undo(kRegions);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddToSceneBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AddToSceneFloor(benchmark::State& state)
{
    ActionScene scene;
    FillScene(scene.Root());
    for (auto _ : state) {
        for (int item = 0; item < kRegions; ++item) {
            const GameObjectRecord* records = nullptr;
            int count = 0;
            GetGameObjectList(&records, &count);
            CreateRegion();
            GetGameObjectList(&records, &count);
            benchmark::DoNotOptimize(records);
        }
        state.PauseTiming();
        ActionScene::Undo(kRegions);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddToSceneFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
