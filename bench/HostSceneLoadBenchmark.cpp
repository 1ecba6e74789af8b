// A scene load end to end as a user starts one: whole kestrine-run processes
// loading 10,000 and 100,000 plain objects undrawn with the sample's project
// file, timed from the fork to the line naming the loaded scene, less an
// empty scene's run. Floor, the same work by the plainest means: the file's
// bytes read and every record of its archive decoded (type, parent, offset,
// length checked, payload summed) in this process, no objects made. Beside
// the flat scenes, trees of the same sizes (parents of ten children each)
// against the flat loads: their ratio and both growths from 10,000 to 100,000.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "HostRun.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"

namespace {

constexpr int32_t kSmallCount = 10000;
constexpr int32_t kLargeCount = 100000;
constexpr int32_t kFamilySize = 11; // a parent and its ten children
constexpr int kRuns = 5;
// The repeated large loads whose spread is reported.
constexpr int kLargeRuns = 10;

struct Lowest {
    double sceneLine = 0.0;
    double cpu = 0.0;
    double highestSceneLine = 0.0;
    double highestCpu = 0.0;
    long highestFaults = 0;
};

// The lowest and highest of runs runs; false when one fails.
bool RunMany(const std::filesystem::path& folder, const char* scene, int runs, Lowest& out)
{
    for (int run = 0; run < runs; ++run) {
        const KSBench::HostRunFigures figures = KSBench::RunHostScene(folder, scene, 1);
        if (!figures.succeeded) {
            return false;
        }
        out.sceneLine = run == 0 ? figures.sceneLineSeconds : std::min(out.sceneLine, figures.sceneLineSeconds);
        out.cpu = run == 0 ? figures.cpuSeconds : std::min(out.cpu, figures.cpuSeconds);
        out.highestSceneLine = std::max(out.highestSceneLine, figures.sceneLineSeconds);
        out.highestCpu = std::max(out.highestCpu, figures.cpuSeconds);
        out.highestFaults = std::max(out.highestFaults, figures.pageFaults);
    }
    return true;
}

// The floor: the whole file read and its records decoded; a sum of every
// field and payload word so nothing is skipped. 0 for a file that does not read.
uint64_t ReadAndDecode(const std::filesystem::path& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    size_t done = 0;
    for (ssize_t got; done < bytes.size() && (got = read(file, bytes.data() + done, bytes.size() - done)) > 0;) {
        done += size_t(got);
    }
    close(file);
    if (done != bytes.size() || bytes.size() < KS::Archive::kHeaderSize) {
        return 0;
    }
    const uint32_t count = KS::LoadLittleEndian32(bytes.data() + 8);
    const size_t table = KS::Archive::kHeaderSize + size_t(count) * KS::Archive::kRecordSize;
    if (table > bytes.size()) {
        return 0;
    }
    const uint8_t* data = bytes.data() + table;
    const uint64_t dataSize = bytes.size() - table;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = bytes.data() + KS::Archive::kHeaderSize + size_t(i) * KS::Archive::kRecordSize;
        const int32_t parent = int32_t(KS::LoadLittleEndian32(record + KS::Archive::kRecordParent));
        const uint64_t offset = KS::LoadLittleEndian64(record + KS::Archive::kRecordOffset);
        const uint64_t length = KS::LoadLittleEndian64(record + KS::Archive::kRecordLength);
        if (parent >= int32_t(i) || offset > dataSize || length > dataSize - offset) {
            return 0;
        }
        sum += KS::LoadLittleEndian32(record) + uint32_t(parent);
        uint64_t word = 0;
        for (uint64_t at = 0; at < length; at += sizeof(word)) {
            std::memcpy(&word, data + offset + at, std::min<uint64_t>(sizeof(word), length - at));
            sum += word;
        }
    }
    return sum;
}

double LowestFloorSeconds(const std::filesystem::path& path)
{
    double lowest = 0.0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadAndDecode(path));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lowest = run == 0 ? seconds : std::min(lowest, seconds);
    }
    return lowest;
}

void BM_HostSceneLoad(benchmark::State& state)
{
    const KSBench::RunFolder run;
    const std::filesystem::path& folder = run.Path();
    if (run.Empty() || !KSBench::WritePlainSceneApart(folder / "Empty.sne", 0) ||
        !KSBench::WritePlainSceneApart(folder / "Small.sne", kSmallCount) ||
        !KSBench::WritePlainSceneApart(folder / "Large.sne", kLargeCount) ||
        !KSBench::WritePlainSceneApart(folder / "SmallTree.sne", kSmallCount, kFamilySize) ||
        !KSBench::WritePlainSceneApart(folder / "LargeTree.sne", kLargeCount, kFamilySize)) {
        state.SkipWithError("the project could not be written");
        return;
    }
    Lowest empty, small, large, smallTree, largeTree;
    for (auto _ : state) {
        if (!RunMany(folder, "Empty.sne", kRuns, empty) || !RunMany(folder, "Small.sne", kRuns, small) ||
            !RunMany(folder, "Large.sne", kLargeRuns, large) || !RunMany(folder, "SmallTree.sne", kRuns, smallTree) ||
            !RunMany(folder, "LargeTree.sne", kRuns, largeTree)) {
            state.SkipWithError("a run of kestrine-run failed");
            return;
        }
    }
    const double smallFloor = LowestFloorSeconds(folder / "Small.sne");
    const double largeFloor = LowestFloorSeconds(folder / "Large.sne");
    const double smallLoad = small.sceneLine - empty.sceneLine;
    const double largeLoad = large.sceneLine - empty.sceneLine;
    // The part of a load that does not grow with the objects: the 10,000-object
    // load less a tenth of what 90,000 more objects add.
    const double fixed = smallLoad - (largeLoad - smallLoad) / 9.0;
    const double smallTreeLoad = smallTree.sceneLine - empty.sceneLine;
    const double largeTreeLoad = largeTree.sceneLine - empty.sceneLine;
    state.counters["tree_load_10k_ms"] = smallTreeLoad * 1e3;
    state.counters["tree_load_100k_ms"] = largeTreeLoad * 1e3;
    state.counters["tree_over_flat_100k"] = largeTreeLoad / largeLoad;
    state.counters["tree_growth"] = largeTreeLoad / smallTreeLoad;
    state.counters["flat_growth"] = largeLoad / smallLoad;
    state.counters["empty_start_ms"] = empty.sceneLine * 1e3;
    state.counters["load_10k_ms"] = smallLoad * 1e3;
    state.counters["load_100k_ms"] = largeLoad * 1e3;
    state.counters["fixed_ms"] = fixed * 1e3;
    state.counters["cpu_10k_ms"] = (small.cpu - empty.cpu) * 1e3;
    state.counters["cpu_100k_ms"] = (large.cpu - empty.cpu) * 1e3;
    state.counters["floor_10k_ms"] = smallFloor * 1e3;
    state.counters["floor_100k_ms"] = largeFloor * 1e3;
    state.counters["ratio_10k"] = smallLoad / smallFloor;
    state.counters["ratio_100k"] = largeLoad / largeFloor;
    // Ten loads of the same file: highest over lowest, by the wall and by CPU time.
    state.counters["spread_100k"] = large.highestSceneLine / large.sceneLine;
    state.counters["cpu_spread_100k"] = large.highestCpu / large.cpu;
    // Each fresh page mapped in is a fault, whose cost under a virtual
    // machine's paging varies from run to run: the drift follows this count.
    state.counters["page_faults_100k"] = double(large.highestFaults - empty.highestFaults);
    std::error_code error;
    state.counters["file_bytes_per_object"] = double(std::filesystem::file_size(folder / "Large.sne", error)) / kLargeCount;
}
BENCHMARK(BM_HostSceneLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
