// The peak resident memory of whole kestrine-run runs: a scene of 100,000
// plain objects beside its floor, an empty scene, both run for a few frames
// undrawn with the sample's project file. The figure is the difference per
// object; each is the lowest peak of a few runs. Beside it, the file's own
// size per object.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "HostRun.h"

namespace {

constexpr int32_t kObjectCount = 100000;
constexpr int kRuns = 3;

long LowestPeak(const std::filesystem::path& folder, const char* scene)
{
    long lowest = -1;
    for (int run = 0; run < kRuns; ++run) {
        const KSBench::HostRunFigures figures = KSBench::RunHostScene(folder, scene, 10);
        if (!figures.succeeded) {
            return -1;
        }
        lowest = lowest < 0 ? figures.peakKilobytes : std::min(lowest, figures.peakKilobytes);
    }
    return lowest;
}

void BM_RunPeakResident(benchmark::State& state)
{
    const KSBench::RunFolder run;
    const std::filesystem::path& folder = run.Path();
    if (run.Empty() || !KSBench::WritePlainSceneApart(folder / "Empty.sne", 0) ||
        !KSBench::WritePlainSceneApart(folder / "Many.sne", kObjectCount)) {
        state.SkipWithError("the project could not be written");
        return;
    }
    std::error_code error;
    const double fileBytes = double(std::filesystem::file_size(folder / "Many.sne", error));
    long empty = 0, many = 0;
    for (auto _ : state) {
        empty = LowestPeak(folder, "Empty.sne");
        many = LowestPeak(folder, "Many.sne");
    }
    if (empty < 0 || many < 0) {
        state.SkipWithError("a run of kestrine-run failed");
        return;
    }
    state.counters["empty_peak_kb"] = double(empty);
    state.counters["scene_peak_kb"] = double(many);
    state.counters["bytes_per_object"] = double(many - empty) * 1024.0 / kObjectCount;
    // The file's size, for scale: a run reads it whole, so all of it is
    // resident at the start of the load, and gives it back as the objects are made.
    state.counters["file_bytes_per_object"] = fileBytes / kObjectCount;
}
BENCHMARK(BM_RunPeakResident)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
