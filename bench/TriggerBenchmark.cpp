#include <benchmark/benchmark.h>

#include <strings.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/SendTriggerAction.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "data/GameObjectReference.h"
#include "scene/GameObject.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kCommands = 100;
constexpr int kFanOut = 8;  // children per object: a bushy tree a few levels deep
const char kTriggered[] = "command 99";  // the last command of each library, so every lookup reads all names

// A tree of objects, each with a library of kCommands empty commands, and a
// send trigger of the name for the descendants of the top object.
using GameObjectPtr = KS::GameObject*;

class TriggerBench {
public:
    TriggerBench() : mRoot(KS::AppRoot::kModePlayer)
    {
        mRoot.Add<KS::TimeManager>();
        mMonitor = mRoot.Add<KS::ActionMonitor>();
        for (int i = 0; i < kObjects; ++i) {
            KS::Handle<KS::GameObject> object = mRoot.Make<KS::GameObject>();
            object->SetIdentifier(uint64_t(i) + 1);
            KS::Handle<KS::ActionLibraryComponent> library = object->AddComponent<KS::ActionLibraryComponent>();
            for (int c = 0; c < kCommands; ++c) {
                library->AddAction(("Command " + std::to_string(c)).c_str());
            }
            mObjects.push_back(object);
        }
        // Children attach to a parent that is still a root of its own tree, so no world transform is walked.
        for (int i = kObjects - 1; i > 0; --i) {
            mObjects[size_t(i)]->SetParent(mObjects[size_t((i - 1) / kFanOut)], 0);
        }
        mSequence = mRoot.Make<KS::ActionSequence>();
        mSend = KS::HandleCast<KS::SendTriggerAction>(mSequence->AddAction('SDTG'));
        mSend->SetTriggerType(KS::SendTriggerAction::kSendNamedTrigger);
        mName = KS::StringObject::CreateFromCString(kTriggered, mRoot.Pool());
    }

    // The receivers of the children scope, started as the action's Run
    // starts them (no scene here to resolve the target in).
    void Trigger() { mSend->SendNamedTriggerAround(mObjects[0], mName, KS::SendTriggerAction::kChildren); }

    GameObjectPtr Top() const { return mObjects[0].Get(); }

private:
    TestRootBuilder mRoot;
    KS::Handle<KS::ActionMonitor> mMonitor;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
    KS::Handle<KS::ActionSequence> mSequence;
    KS::Handle<KS::SendTriggerAction> mSend;
    KS::Handle<KS::StringObject> mName;
};

int64_t sVisited = 0;

// Does no more than note the row, so the floor is the walk and the calls alone.
__attribute__((noinline)) void OnCommand(const KS::ActionLibraryComponent& library, int32_t row)
{
    sVisited += row < library.GetActionCount() ? 1 : 0;
}

// A plain depth-first walk over the tree from top, handing each object's library to visit.
template <typename Visit>
void WalkLibraries(KS::GameObject* top, std::vector<KS::GameObject*>& stack, Visit visit)
{
    stack.assign(1, top);
    while (!stack.empty()) {
        KS::GameObject* object = stack.back();
        stack.pop_back();
        for (const KS::Handle<KS::GameObject>& child : object->GetChildren()) {
            stack.push_back(child.Get());
        }
        visit(*object->GetComponent<KS::ActionLibraryComponent>());
    }
}

// Floor: the walk calling one function for every command it finds there.
void CallEveryCommand(TriggerBench& bench, std::vector<KS::GameObject*>& stack)
{
    WalkLibraries(bench.Top(), stack, [](const KS::ActionLibraryComponent& library) {
        for (int32_t c = 0; c < library.GetActionCount(); ++c) {
            OnCommand(library, c);
        }
    });
    benchmark::DoNotOptimize(sVisited);
}

// One tree of a million sequences for the whole program: every benchmark
// reads the same memory, and it is built once, not for each run.
TriggerBench& SharedBench()
{
    static TriggerBench* sBench = new TriggerBench();  // left to the process's end, as the tracker
    return *sBench;
}

// The thread's own CPU time in milliseconds: a turn the scheduler cuts into
// on a shared machine does not count the other programs' time.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// One named trigger to the descendants (the scope's walk, every library's
// lookup and the start of each command found), timed beside the floor in
// the same iteration on the same tree. The two take turns going first, so
// neither always finds the caches the other left, and a machine that slows
// down meanwhile slows both.
void BM_TriggerDescendants(benchmark::State& state)
{
    TriggerBench& bench = SharedBench();
    std::vector<KS::GameObject*> stack;
    double triggerMs = 0.0;
    double floorMs = 0.0;
    for (auto _ : state) {
        const bool floorFirst = state.iterations() % 2 == 0;
        double triggerTime = 0.0;
        double floorTime = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const double start = ThreadMilliseconds();
            if ((turn == 0) == floorFirst) {
                CallEveryCommand(bench, stack);
                floorTime = ThreadMilliseconds() - start;
            } else {
                bench.Trigger();
                triggerTime = ThreadMilliseconds() - start;
            }
        }
        state.SetIterationTime(triggerTime * 1e-3);
        triggerMs += triggerTime;
        floorMs += floorTime;
    }
    const double n = double(state.iterations());
    state.counters["trigger_ms"] = triggerMs / n;
    state.counters["floor_ms"] = floorMs / n;
    state.counters["ratio"] = floorMs > 0.0 ? triggerMs / floorMs : 0.0;
    state.SetItemsProcessed(state.iterations() * (kObjects - 1));
}
BENCHMARK(BM_TriggerDescendants)->UseManualTime()->Unit(benchmark::kMillisecond);

// Second floor: the walk finding the command by a plain scan of the names
// ignoring case, calling one function for the command found.
void BM_TriggerDescendantsSearchFloor(benchmark::State& state)
{
    TriggerBench& bench = SharedBench();
    std::vector<KS::GameObject*> stack;
    for (auto _ : state) {
        WalkLibraries(bench.Top(), stack, [](const KS::ActionLibraryComponent& library) {
            for (int32_t c = 0; c < library.GetActionCount(); ++c) {
                if (strcasecmp(library.GetActionName(c), kTriggered) == 0) {
                    OnCommand(library, c);
                    break;
                }
            }
        });
        benchmark::DoNotOptimize(sVisited);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_TriggerDescendantsSearchFloor)->Unit(benchmark::kMillisecond);

} // namespace
