// 1,000 running dialog flows, each taking one block a frame through the
// dialog flow processor: a link whose condition is evaluated, then an
// assignment, every block. Beside a floor that makes the same number of
// virtual calls, each adding one to a number through a pointer (the
// assignment's own work).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionMonitor.h"
#include "actions/DialogFlowComponent.h"
#include "app/RegisterTypes.h"
#include "components/TextComponent.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/VariableDatabase.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

namespace {

constexpr int kFlows = 1000;
constexpr int kBlocks = 10;

// Blocks that loop: each adds one to a counter and links on to the next while it is not negative.
std::string LoopScript()
{
    std::string script;
    for (int i = 0; i < kBlocks; ++i) {
        script += ":: B" + std::to_string(i) + "\n[turns = turns + 1]\n[turns > -1 -> B" +
                  std::to_string((i + 1) % kBlocks) + "]\n";
    }
    return script;
}

class FlowBench {
public:
    FlowBench() : mRoot(KS::AppRoot::kModePlayer)
    {
        KS::RegisterTypes();
        mRoot.Root().Set<KS::ActionMonitor>(mRoot.Make<KS::ActionMonitor>());
        mScene = mRoot.MakeCurrentScene();
        mScene->GetSceneVariables()->Create("turns", 0.0);
        KS::Handle<KS::GameObject> box = mRoot.AddObject(*mScene);
        box->AddComponent<KS::TextComponent>();
        KS::Handle<KS::GameObject> library = mRoot.AddObject(*mScene);
        library->AddComponent<KS::ActionLibraryComponent>();
        KS::Handle<KS::TextAsset> script = mRoot.Make<KS::TextAsset>();
        script->SetText(KS::StringObject::CreateFromStdString(LoopScript(), mRoot.Pool()));
        for (int i = 0; i < kFlows; ++i) {
            KS::Handle<KS::GameObject> object = mRoot.AddObject(*mScene);
            KS::Handle<KS::DialogFlowComponent> flow = object->AddComponent<KS::DialogFlowComponent>();
            flow->GetTextBox()->SetValue(box->GetIdentifier());
            flow->AddActionLibrary(library->GetIdentifier());
            flow->SetScript(script);
            flow->SetRunning(true);
        }
        mProcessor = mScene->GetProcessorsForType(KS::DialogFlowComponent::kTypeIdentifier)->front();
        // The first frames compile every expression.
        for (int i = 0; i < 2 * kBlocks; ++i) {
            mProcessor->Process();
        }
    }

    void Step() const { mProcessor->Process(); }
    double Turns() const { return mScene->GetSceneVariables()->Get("turns"); }

private:
    SceneTest::SceneTestRoot mRoot;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<KS::ComponentProcessor> mProcessor;
};

void BM_DialogFlowsAdvanceOneBlock(benchmark::State& state)
{
    FlowBench bench;
    const double before = bench.Turns();
    for (auto _ : state) {
        bench.Step();
    }
    state.counters["blocks"] = benchmark::Counter(double(kFlows) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (bench.Turns() - before != double(kFlows) * double(state.iterations())) {
        state.SkipWithError("not every flow took one block a frame");
    }
}
BENCHMARK(BM_DialogFlowsAdvanceOneBlock)->Unit(benchmark::kMicrosecond);

struct Step {
    virtual ~Step() = default;
    virtual void Run() = 0;
};
struct AddOne : Step {
    explicit AddOne(double* target) : mTarget(target) {}
    void Run() override { *mTarget += 1.0; }
    double* mTarget;
};

void BM_DialogFlowsFloor(benchmark::State& state)
{
    double turns = 0.0;
    std::vector<std::unique_ptr<Step>> steps;
    for (int i = 0; i < kFlows; ++i) {
        steps.push_back(std::make_unique<AddOne>(&turns));
    }
    for (auto _ : state) {
        for (const std::unique_ptr<Step>& step : steps) {
            step->Run();
        }
        benchmark::DoNotOptimize(turns);
    }
}
BENCHMARK(BM_DialogFlowsFloor)->Unit(benchmark::kMicrosecond);

} // namespace
