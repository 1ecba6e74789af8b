// The sample exported as a game a player runs: its package written by the
// engine, then the client's standalone build copying the player beside it.
// Floor, the same package written by the package builder alone, no build.
// The build adds a copy of the player, not a second pass over the game: the
// goal is within 1.2 times the floor.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KSBuildPaths.h"
#include "ScratchFolder.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "client/GpgSigning.h"
#include "client/StandaloneBuild.h"
#include "online/PackageBuilder.h"

namespace {

KS::GpgSigning& NoSigning()
{
    static KS::GpgSigning signing;
    return signing;
}

// The build as the editor installs it, with kestrine-run (the template's own file) as the player.
bool Build(const char* packagePath, uint64_t targetID)
{
    const KS::StandaloneBuild build(KS_RUN_PROGRAM, std::filesystem::temp_directory_path().string(), NoSigning());
    return build.Build(packagePath, KS::StandaloneBuild::TargetOf(targetID));
}

// The sample in the editor root with one target of the type; 0 when it does not load.
uint64_t LoadSample(int type)
{
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    if (!LoadProject(KS_SAMPLE_PROJECT "/Sample.ksp")) {
        return 0;
    }
    const uint64_t target = AddExportTarget();
    SetExportTargetType(target, type);
    return target;
}

// One export to its end, frames run as the editor's loop runs them.
void ExportOnce(const std::string& destination, uint64_t target)
{
    KS::Handle<KS::PackageBuilder> builder = KS::GetEditorRoot(false)->Get<KS::PackageBuilder>();
    BeginExport(destination.c_str(), target);
    while (builder->IsExportInProgress()) {
        RunFrame();
    }
}

void BM_ExportStandaloneGame(benchmark::State& state)
{
    ScratchFolder folder;
    const uint64_t target = LoadSample(KS::ExportPackageList::kLinux);
    SetStandaloneBuildCallback(Build);
    for (auto _ : state) {
        ExportOnce(folder.path, target);
    }
    if (!std::filesystem::is_regular_file(folder.path + "/Sample")) {
        state.SkipWithError("no game was built");
    }
    SetStandaloneBuildCallback(nullptr);
    DisposeEngine();
}
BENCHMARK(BM_ExportStandaloneGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same game data written as a package by the package builder alone.
void BM_ExportPackageAlone(benchmark::State& state)
{
    ScratchFolder folder;
    const uint64_t target = LoadSample(KS::ExportPackageList::kWeb);
    const std::string package = folder.path + "/data.kpk";
    for (auto _ : state) {
        ExportOnce(package, target);
    }
    if (!std::filesystem::is_regular_file(package)) {
        state.SkipWithError("no package was written");
    }
    DisposeEngine();
}
BENCHMARK(BM_ExportPackageAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
