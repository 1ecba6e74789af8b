// Repairing broken asset paths in a project of 20,000 files: 500 broken
// assets, each with a file name that 20 files in different folders share,
// and 10,000 files of other names. Each run re-links all 500 through the
// command, with its undo step; the assets are made broken again outside the
// timing. The floor, in the same run: the folder listed once and every file
// name compared with the broken ones. Goal: at most 2x the floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "../tests/core/TempFolder.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kBrokenAssets = 500;
constexpr int kNamesakes = 20;
constexpr int kOtherFiles = 10000;

std::string AssetName(int n)
{
    return "asset" + std::to_string(n) + ".png";
}

// The project folder, made once for both benchmarks.
const TempFolder& Project()
{
    static TempFolder folder;
    static bool made = false;
    if (!made && folder.Valid()) {
        for (int k = 0; k < kNamesakes; ++k) {
            for (int n = 0; n < kBrokenAssets; ++n) {
                const std::string dir = folder / ("Dir" + std::to_string(k) + "/Sub" + std::to_string(n % 25));
                std::filesystem::create_directories(dir);
                std::ofstream(dir + "/" + AssetName(n)) << 'x';
            }
        }
        for (int i = 0; i < kOtherFiles; ++i) {
            const std::string dir = folder / ("Other/Dir" + std::to_string(i % 100));
            std::filesystem::create_directories(dir);
            std::ofstream(dir + "/file" + std::to_string(i) + ".txt") << 'x';
        }
        made = true;
    }
    return folder;
}

void RepairBrokenAssetPaths(benchmark::State& state)
{
    const TempFolder& project = Project();
    EditorTestRoot root;
    root.SelectEmptyScene();
    KS::AssetDatabase& database = *root.Root().Get<KS::AssetDatabase>();
    database.mRootFolder = project.Path() + "/";
    std::vector<KS::Handle<KS::ImageAsset>> assets;
    std::vector<std::string> oldPaths;
    for (int n = 0; n < kBrokenAssets; ++n) {
        oldPaths.push_back("Old/" + AssetName(n));
        assets.push_back(database.GetOrCreateAsset<KS::ImageAsset>(oldPaths.back().c_str()));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < assets.size(); ++i) {
            database.RenameAsset(assets[i], oldPaths[i].c_str());
            assets[i]->SetLoadFailed(true);
        }
        state.ResumeTiming();
        if (!FixBrokenAssetPaths()) {
            state.SkipWithError("nothing was re-linked");
            break;
        }
    }
    if (std::string(assets.front()->GetPath()).rfind("Dir", 0) != 0) {
        state.SkipWithError("the asset was not re-linked into the project");
    }
    state.counters["assets"] = double(kBrokenAssets);
}

void ListAndCompareNames(benchmark::State& state)
{
    const TempFolder& project = Project();
    std::unordered_set<std::string> broken;
    for (int n = 0; n < kBrokenAssets; ++n) {
        broken.insert(AssetName(n));
    }
    for (auto _ : state) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(project.Path())) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().string());
            }
        }
        size_t matches = 0;
        for (const std::string& file : files) {
            const size_t slash = file.rfind('/');
            matches += broken.count(file.substr(slash + 1));
        }
        benchmark::DoNotOptimize(matches);
        if (matches != size_t(kBrokenAssets * kNamesakes)) {
            state.SkipWithError("the listing missed files");
            break;
        }
    }
    state.counters["assets"] = double(kBrokenAssets);
}

BENCHMARK(RepairBrokenAssetPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(ListAndCompareNames)->Unit(benchmark::kMillisecond);

} // namespace
