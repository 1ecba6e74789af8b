#include <benchmark/benchmark.h>

#include "../tests/core/TempFolder.h"
#include "core/DebugManager.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace {

// A debug log in a temporary folder.
class ScratchLog {
public:
    ScratchLog()
    {
        mDebug = KS::ObjectTracker::GetInstance()->CreateObject<KS::DebugManager>(0);
        mDebug->SetDebugFileName((mFolder / "debug").c_str());
    }

    KS::DebugManager& Debug() { return *mDebug; }

private:
    TempFolder mFolder;  // declared first so that it goes after the manager has closed its files
    KS::Handle<KS::DebugManager> mDebug;
};

// One designer line written through to both files.
void BM_LogEvent(benchmark::State& state)
{
    ScratchLog log;
    for (auto _ : state) {
        log.Debug().LogEvent("Sequence 'Door opens' started on object 'Door'", KS::kDebugTagStart);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEvent);

// Rebuilding the view of a log of range(0) lines, by tag only or also by text.
void BM_RecomputeLogFilter(benchmark::State& state)
{
    ScratchLog log;
    for (int64_t i = 0; i < state.range(0); ++i) {
        log.Debug().LogEvent(i % 10 == 0 ? "** Reference failed" : "Clicked 'Button'", KS::DebugTag(1 + i % 17));
    }
    log.Debug().SetLogFilterText(state.range(1) != 0 ? "reference" : "");
    for (auto _ : state) {
        log.Debug().RecomputeLogFilter();
        benchmark::DoNotOptimize(log.Debug().GetVisibleLogCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecomputeLogFilter)->Args({100000, 0})->Args({100000, 1});

} // namespace
