#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/JobManager.h"
#include "core/StringObject.h"
#include "online/ExternalDeploymentManager.h"
#include "online/PackageBuilder.h"
#include "project/Project.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int kAssetCount = 1000;
constexpr size_t kAssetSize = 200 * 1000;  // 200 MB in all

// An asset that is its bytes, exported as they are, as texts and archives are.
class BlobAsset : public KS::Asset {
public:
    void DecodeRawData(KS::ByteBuffer& bytes) override { mBytes.assign(bytes.Data(), bytes.Data() + bytes.Size()); }
    void Discard() override {}
    bool Loaded() const override { return true; }
    KS::ByteBuffer GetRawData(bool forExport) override
    {
        (void)forExport;
        return KS::ByteBuffer::Borrow(mBytes.data(), mBytes.size());
    }
    std::vector<uint8_t> mBytes;
};

std::vector<uint8_t> Bytes(int index)
{
    std::vector<uint8_t> bytes(kAssetSize);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i * 31 + size_t(index));
    }
    return bytes;
}

// An editor-like root whose start scene uses kAssetCount loaded assets.
struct ExportProject {
    explicit ExportProject(const std::string& folder)
    {
        builder.Add<KS::Project>();
        builder.AddStorage();
        database = builder.AddAssetDatabase(folder + "/");
        jobs = builder.Add<KS::JobManager>();
        builder.Add<KS::SceneManager>();
        packages = builder.Add<KS::PackageBuilder>();
        deployment = builder.Add<KS::ExternalDeploymentManager>();
        KS::Handle<KS::Project> project = builder.Root().Get<KS::Project>();
        project->mStartScenePath = KS::StringObject::CreateFromCString("Start.sne", builder.Pool());
        target = project->mExportPackages.CreateNewExportPackage();
        project->mExportPackages.SetExportPackageType(target, KS::ExportPackageList::kWeb);
        // The start scene is read from its file at each export: the editor lets go of it afterwards.
        KS::Handle<KS::SceneAsset> start = database->GetOrCreateAsset<KS::SceneAsset>("Start.sne");
        start->SetScene(builder.Make<KS::Scene>());
        database->SaveAsset(start);
        for (int index = 0; index < kAssetCount; ++index) {
            char path[64];
            std::snprintf(path, sizeof path, "Data/blob%04d.bin", index);
            blobs.push_back(database->GetOrCreateAsset<BlobAsset>(path));
            blobs.back()->mBytes = Bytes(index);
        }
    }

    TestRootBuilder builder;
    KS::Handle<KS::AssetDatabase> database;
    KS::Handle<KS::JobManager> jobs;
    KS::Handle<KS::PackageBuilder> packages;
    KS::Handle<KS::ExternalDeploymentManager> deployment;
    uint64_t target = 0;
    // Held here as a scene's objects would hold them: a scene change flushes assets nobody holds.
    std::vector<KS::Handle<BlobAsset>> blobs;
};

// The whole export: the scene step on this thread, the asset pass on a worker,
// every member through the package writer, committed with fsync and rename.
void BM_ExportPackage(benchmark::State& state)
{
    ScratchFolder folder;
    ExportProject project(folder.path);
    const std::string package = folder.path + "/game.kpk";
    for (auto _ : state) {
        project.deployment->BeginExport(package.c_str(), project.target);
        while (project.packages->IsExportInProgress()) {
            project.jobs->Update();
        }
    }
    if (std::filesystem::file_size(package) < kAssetCount * kAssetSize) {
        state.SkipWithError("the package is incomplete");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kAssetCount * int64_t(kAssetSize));
}
BENCHMARK(BM_ExportPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same bytes written to one file, synced and renamed into place.
void BM_WriteSameBytesToOneFile(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> blobs;
    for (int index = 0; index < kAssetCount; ++index) {
        blobs.push_back(Bytes(index));
    }
    ScratchFolder folder;
    const std::string temporary = folder.path + "/one.tmp";
    const std::string target = folder.path + "/one.bin";
    for (auto _ : state) {
        int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool written = file >= 0;
        for (const std::vector<uint8_t>& blob : blobs) {
            written = written && write(file, blob.data(), blob.size()) == ssize_t(blob.size());
        }
        written = written && fsync(file) == 0;
        written = file >= 0 && close(file) == 0 && written;
        if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("cannot write the file");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kAssetCount * int64_t(kAssetSize));
}
BENCHMARK(BM_WriteSameBytesToOneFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
