/*
 * Sets up one temporary project for the process and gives fuzz targets the means to write files
 * into it, load them and let the engine come to rest. The constructor writes the project file and
 * the empty scene before its first Reload, and the other methods build on that. Assets and Pool
 * look up the current root at each call, so their results belong to the project loaded last.
 */
#include "FuzzProject.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "core/GenericStorage.h"
#include "core/HostCallbacks.h"
#include "core/ObjectTracker.h"
#include "core/Archive.h"
#include "project/Project.h"
#include "scene/Scene.h"

namespace {

void DropLine(const char*) {}

// Dies at once: a target that cannot set up its project would fuzz nothing.
[[noreturn]] void Fail(const char* what, const std::string& path)
{
    std::fprintf(stderr, "FuzzProject: %s %s\n", what, path.c_str());
    std::abort();
}

} // namespace

FuzzProject& FuzzProject::Get()
{
    static FuzzProject sProject;
    return sProject;
}

FuzzProject::FuzzProject()
{
    if (std::getenv("KS_FUZZ_LOG") == nullptr) {
        KS::HostCallbacks::SetLog(&DropLine, &DropLine);
    }
    // mkdtemp overwrites the six X characters in place, so afterwards the string holds the real
    // folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "ks-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a folder like", pattern);
    }
    mFolder = pattern + "/";
    mProjectFile = mFolder + "Fuzz.ksp";

    // The project file comes from the engine's writer, as kestrine-new-project writes one.
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    // No project is loaded yet, so the files are built in a pool of their own rather than a
    // root's.
    const int32_t pool = tracker->CreatePool();
    {
        KS::Handle<KS::Project> project(tracker->CreateObject<KS::Project>(pool));
        project->mTitle->Set("Fuzz");
        KS::Handle<KS::StorageInterface> storage(tracker->CreateObject<KS::GenericStorage>(pool));
        if (!project->Save(mProjectFile.c_str(), storage, 0)) {
            Fail("cannot write", mProjectFile);
        }
        KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(pool));
        KS::ByteBuffer bytes;
        if (!scene->Serialize(false)->EncodeBuffer(bytes) ||
            !storage->Save(EmptyScenePath().c_str(), bytes.Data(), bytes.Size())) {
            Fail("cannot write", EmptyScenePath());
        }
    }
    SetFixedDelta(1.0f / 60.0f);
    Reload();
    // As a host does before it quits: the root's worker threads end before static destructors run.
    std::atexit(&DisposeEngine);
}

std::string FuzzProject::WriteFile(const char* relativePath, const uint8_t* data, size_t size) const
{
    std::string path = mFolder + relativePath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Truncation keeps the tail of a longer earlier input out of this one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out.close();
    // Tested after close, because buffered bytes may fail only when they are flushed.
    if (!out) {
        Fail("cannot write", path);
    }
    return path;
}

void FuzzProject::Reload() const
{
    if (!LoadProject(mProjectFile.c_str())) {
        Fail("cannot load", mProjectFile);
    }
}

void FuzzProject::LoadEmptyScene() const
{
    if (!LoadScene(EmptyScenePath().c_str())) {
        Fail("cannot load", EmptyScenePath());
    }
}

std::string FuzzProject::EmptyScenePath() const
{
    return mFolder + "Empty.sne";
}

void FuzzProject::Release(KS::Handle<KS::Asset> asset) const
{
    Assets().ReleaseAsset(asset);
    // This copy of the handle must go before the flush, or it would itself count as a holder of
    // the asset.
    asset.Clear();
    Assets().FlushAssets();
    Settle();
}

void FuzzProject::Settle() const
{
    // At least one frame runs even when nothing is loading. The deadline is checked between
    // frames, and reaching it returns quietly with loads perhaps still going on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    RunFrame();
    while (Assets().LoadingInProgress() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RunFrame();
    }
}

KS::AssetDatabase& FuzzProject::Assets() const
{
    KS::Handle<KS::AssetDatabase> assets = KS::GetAppRoot()->Get<KS::AssetDatabase>();
    if (!assets.Valid()) {
        Fail("no asset database in the root of", mProjectFile);
    }
    // The local handle ends here, so the reference relies on the root keeping its database; fetch
    // it again after a Reload.
    return *assets;
}

int32_t FuzzProject::Pool() const
{
    return KS::GetAppRoot()->GetPool();
}
