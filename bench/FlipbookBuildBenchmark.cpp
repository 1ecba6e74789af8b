// A flipbook of 100 frames of 512 x 512 built as the stage builds one from a
// dropped folder: CreateAndAddFlipbookToScene in an editor root, its loader
// job encoding on a worker thread, frames run until the flipbook has landed
// and its ".flip" file is written. Floor in the same run: ImageAsset's
// CompressRLE of the same frames in a plain loop on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "api/CommandContext.h"
#include "api/FlipbookCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "components/FlipbookComponent.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/TestRootBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kFrames = 100;
constexpr int32_t kSide = 512;
// Both benchmarks encode with this value, so their times and byte counts can be set side by side.
constexpr float kCompression = 0.7f;

// A square moving over a gradient, so each frame differs from the one before in part.
KS::Handle<KS::ImageAsset> Frame(int32_t pool, int32_t k)
{
    KS::Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(pool));
    uint8_t* pixels = new uint8_t[size_t(kSide) * kSide * 4];
    // The left edge would wrap at 512 - 96 = 416, but the last frame, k = 99, only reaches 396, so
    // the square moves 4 pixels right every frame and is never cut off.
    const int32_t left = (k * 4) % (kSide - 96);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            const bool square = x >= left && x < left + 96 && y >= 200 && y < 296;
            // Halving keeps the gradient within a byte: the last row, 511, gives 255.
            p[0] = square ? 230 : uint8_t(y / 2);
            p[1] = square ? 60 : uint8_t(x / 2);
            p[2] = 90;
            p[3] = 255;
        }
    }
    image->SetRawData(pixels, kSide, kSide, 4);
    return image;
}

// The project folder with "Walk/walk_000.png" ..., written once.
class WalkProject {
public:
    explicit WalkProject(const EditorTestRoot& root)
        : mFolder(fs::temp_directory_path() / "flipbook-build-benchmark")
    {
        // Clears what an interrupted run may have left behind; a folder that does not exist is no
        // error here.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "Walk");
        root.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder.string() + "/";
        for (int32_t k = 0; k < kFrames; ++k) {
            char name[32];
            // The zero padding makes the order of the names the order of the frames, and the
            // longest name, 17 characters and its terminator, fits the 32 bytes.
            std::snprintf(name, sizeof(name), "Walk/walk_%03d.png", k);
            const KS::ByteBuffer png = Frame(root.Pool(), k)->CompressPNG();
            std::FILE* file = std::fopen((mFolder / name).c_str(), "wb");
            std::fwrite(png.Data(), 1, png.Size(), file);
            std::fclose(file);
            mPaths.push_back(name);
        }
    }
    ~WalkProject() { fs::remove_all(mFolder); }
    // The pointers lead into the strings of mPaths, so they hold only while the project lives and
    // its list is unchanged. The list is filled by the constructor alone.
    std::vector<const char*> Paths() const
    {
        std::vector<const char*> paths;
        for (const std::string& path : mPaths) {
            paths.push_back(path.c_str());
        }
        return paths;
    }

private:
    fs::path mFolder;
    std::vector<std::string> mPaths;
};

// One iteration runs from the command's call until the asset reports itself loaded, with the
// root's frames run by this thread in between. The PNG files are written before the loop and are
// not part of the time.
void BM_FlipbookBuiltThroughTheCommand(benchmark::State& state)
{
    EditorTestRoot root;
    root.SelectEmptyScene();
    WalkProject project(root);
    std::vector<const char*> paths = project.Paths();
    for (auto _ : state) {
        CreateAndAddFlipbookToScene(paths.data(), int32_t(paths.size()), 0, 0, kCompression);
        // The asset is reached through the selection, so this relies on the command leaving the
        // new flipbook's object selected.
        KS::Handle<KS::FlipbookAsset> asset =
            KS::Command::Resolve<KS::GameObject>(GetSelectedID(0))->GetComponent<KS::FlipbookComponent>()->GetAsset();
        while (!asset->Loaded()) {
            root.RunFrames(1);
        }
        benchmark::DoNotOptimize(asset->GetTotalSize());
        state.counters["frames"] = double(asset->GetFrameCount());
        state.counters["bytes"] = double(asset->GetTotalSize());
        // Taking the flipbook out again, and the frame run after it, stay off the clock, so each
        // iteration adds its flipbook to a scene from which the last one was undone.
        state.PauseTiming();
        Undo();
        root.RunFrames(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
// Real time is needed because the encoding runs on a worker thread, which the CPU time of the
// benchmark's own thread would leave out.
BENCHMARK(BM_FlipbookBuiltThroughTheCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The images are made before the loop, so only the compression is timed, without reading PNG files
// or writing the result.
void BM_CompressRLEFloor(benchmark::State& state)
{
    TestRootBuilder root;
    std::vector<KS::Handle<KS::ImageAsset>> frames;
    for (int32_t k = 0; k < kFrames; ++k) {
        frames.push_back(Frame(root.Pool(), k));
    }
    for (auto _ : state) {
        uint64_t total = 0;
        for (int32_t k = 0; k < kFrames; ++k) {
            // Frame 0 has no predecessor and gets an empty handle; each of the other 99 is
            // compressed against the frame before it.
            total += frames[size_t(k)]->CompressRLE(kCompression, k > 0 ? frames[size_t(k) - 1] : KS::Handle<KS::ImageAsset>()).Size();
        }
        benchmark::DoNotOptimize(total);
        state.counters["bytes"] = double(total);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CompressRLEFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
