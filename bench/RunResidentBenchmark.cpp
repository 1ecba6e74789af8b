// The peak resident memory of whole kestrine-run runs: a scene of 100,000
// plain objects beside its floor, an empty scene, both run for a few frames
// undrawn with the sample's project file. The figure is the difference per
// object; each is the lowest peak of a few runs. Beside it, the file's own
// size per object.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "KSBuildPaths.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int32_t kObjectCount = 100000;
constexpr int kRuns = 3;

// Writes a scene file of count plain objects; false when it cannot.
bool WriteScene(const std::filesystem::path& path, int32_t count)
{
    TestRootBuilder builder(KS::AppRoot::kModePlayer);
    builder.Add<KS::Project>();
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(builder.Pool()));
    for (int32_t i = 0; i < count; ++i) {
        scene->AddObject(KS::Handle<KS::GameObject>(tracker->CreateObject<KS::GameObject>(builder.Pool())));
    }
    KS::ByteBuffer bytes;
    return scene->Serialize(false)->EncodeBuffer(bytes) && KS::AtomicFile::Replace(path.c_str(), bytes.Data(), bytes.Size());
}

// Writes the scene from a child process of its own. A run's peak is read from
// its rusage, which keeps the high-water mark its process had before the exec:
// a run forked from this process after it made 100,000 objects would start
// at this process's resident size, and so would the empty scene's floor.
bool WriteSceneApart(const std::filesystem::path& path, int32_t count)
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(WriteScene(path, count) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident kilobytes of one run of the scene, undrawn and without a
// window; -1 when it does not end well.
long PeakOfRun(const std::filesystem::path& folder, const char* scene)
{
    const std::string project = (folder / "Resident.ksp").string();
    const std::string log = (folder / "debug").string();
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(KS_RUN_PROGRAM, KS_RUN_PROGRAM, "--frames", "10", "--scene", scene, "--debug-log", log.c_str(),
              project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

long LowestPeak(const std::filesystem::path& folder, const char* scene)
{
    long lowest = -1;
    for (int run = 0; run < kRuns; ++run) {
        const long peak = PeakOfRun(folder, scene);
        if (peak < 0) {
            return -1;
        }
        lowest = lowest < 0 ? peak : std::min(lowest, peak);
    }
    return lowest;
}

void BM_RunPeakResident(benchmark::State& state)
{
    char pattern[] = "/tmp/ks-run-resident-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder(pattern);
    std::error_code error;
    std::filesystem::copy_file(KS_SAMPLE_PROJECT "/Sample.ksp", folder / "Resident.ksp", error);
    if (error || !WriteSceneApart(folder / "Empty.sne", 0) || !WriteSceneApart(folder / "Many.sne", kObjectCount)) {
        std::filesystem::remove_all(folder, error);
        state.SkipWithError("the project could not be written");
        return;
    }
    const double fileBytes = double(std::filesystem::file_size(folder / "Many.sne", error));
    long empty = 0, many = 0;
    for (auto _ : state) {
        empty = LowestPeak(folder, "Empty.sne");
        many = LowestPeak(folder, "Many.sne");
    }
    std::filesystem::remove_all(folder, error);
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
