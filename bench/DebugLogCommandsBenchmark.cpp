#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/TempFolder.h"
#include "api/HostInterface.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kPageLength = 50;

// A designer log of the given length in an editor root, as a long played
// game leaves it, made once per length and kept for every benchmark.
class WrittenLog {
public:
    explicit WrittenLog(int64_t lines)
    {
        SetDebugFileName(Base().c_str());
        KS::Handle<KS::DebugManager> debug = KS::RootServices::Current().Get<KS::DebugManager>();
        const char* const texts[] = {"Sequence 'Door opens' started on object 'Door'", "Clicked 'Lamp'",
                                     "** Reference \"Key\" failed", "Dialog 'Stranger' line 3"};
        const KS::DebugTag tags[] = {KS::kDebugTagStart, KS::kDebugTagClick, KS::kDebugTagError,
                                     KS::kDebugTagDialog};
        for (int64_t i = 0; i < lines; ++i) {
            debug->LogEvent(texts[i % 4], tags[i % 4]);
        }
    }
    std::string Base() const { return mFolder / "debug"; }

private:
    TempFolder mFolder;  // first: it goes after the root has closed the files
    EditorTestRoot mRoot;
};

WrittenLog& LogOf(int64_t lines)
{
    static std::map<int64_t, std::unique_ptr<WrittenLog>> logs;
    auto found = logs.find(lines);
    if (found == logs.end()) {
        logs.clear();  // one log at a time: its root is the current one
        found = logs.emplace(lines, std::make_unique<WrittenLog>(lines)).first;
    }
    return *found->second;
}

// The floor: both files read once, front to back, as plainly as it goes.
void BM_ReadBothLogFiles(benchmark::State& state)
{
    WrittenLog& log = LogOf(state.range(0));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        size_t total = 0;
        for (const char* extension : {".idx", ".log"}) {
            const int file = open((log.Base() + extension).c_str(), O_RDONLY);
            for (ssize_t got; (got = read(file, buffer.data(), buffer.size())) > 0;) {
                total += size_t(got);
            }
            close(file);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBothLogFiles)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The search box: every change of the text rebuilds the view over the whole log.
void BM_SetDebugFilterText(benchmark::State& state)
{
    LogOf(state.range(0));
    const char* const texts[] = {"door", "lamp"};
    int turn = 0;
    for (auto _ : state) {
        SetDebugFilterText(texts[turn++ % 2]);
        benchmark::DoNotOptimize(GetDebugLogCount());
    }
    SetDebugFilterText("");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetDebugFilterText)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The pane scrolled to the end: the last page loaded and read, line by line.
void BM_PreloadLastPage(benchmark::State& state)
{
    LogOf(state.range(0));
    SetDebugLogFilter(0);
    SetDebugLogFilter(~uint64_t(0));
    const int count = GetDebugLogCount();
    for (auto _ : state) {
        DebugPreloadRange(0, count - kPageLength, count);
        for (int position = count - kPageLength; position < count; ++position) {
            benchmark::DoNotOptimize(GetDebugLog(position));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPageLength);
}
BENCHMARK(BM_PreloadLastPage)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
