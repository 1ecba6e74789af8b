// The editor's thumbnails: 1,000 PNGs of 1024 x 768 decoded and shrunk to
// 128 x 96 by the loader's workers, against the same decodes on one thread
// divided by the workers the machine lets run at once; and the per-frame
// hand-over of a finished thumbnail, against the upload of its texture alone.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/ThumbnailTextures.h"
#include "core/TempFolder.h"
#include "graphics/GraphicsDevice.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Linux.h"
#include "platform/FolderDescription.h"
#include "platform/PngImageWriter.h"
#include "platform/ThumbnailLoader.h"
#include "render/SceneRenderer.h"

namespace {

constexpr int kImages = 1000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kThumbnail = 128;
constexpr int kThumbnailHeight = kThumbnail * kHeight / kWidth;  // what a 1024 x 768 image shrinks to

// A folder of 1,000 copies of one PNG with a little texture, made once and removed at exit.
class Images {
public:
    Images()
    {
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            rgba[i] = uint8_t((i * 7 + (i >> 12) * 13) & 0xFF);
        }
        std::string error;
        if (!mFolder.Valid() || !KS::PngImageWriter::Write(Path(0), rgba.data(), kWidth, kHeight, error)) {
            return;
        }
        for (int i = 1; i < kImages; ++i) {
            std::filesystem::copy_file(Path(0), Path(i));
        }
    }
    static const Images& Get()
    {
        static const Images images;
        return images;
    }
    std::string Path(int index) const { return mFolder / ("image" + std::to_string(index) + ".png"); }
    const std::string& Folder() const { return mFolder.Path(); }

private:
    TempFolder mFolder;
};

int CoresAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}

void BM_Thumbnails(benchmark::State& state)
{
    const Images& images = Images::Get();
    for (auto _ : state) {
        KS::ThumbnailLoader loader;
        for (int i = 0; i < kImages; ++i) {
            loader.Request({images.Path(i), std::to_string(i), kThumbnail, kThumbnail, 1, std::string()});
        }
        loader.WaitIdle();
        KS::ThumbnailData data;
        int arrived = 0;
        while (loader.TakeNewest(data)) {
            ++arrived;
        }
        if (arrived != kImages) {
            state.SkipWithError("a thumbnail did not arrive");
        }
    }
    state.counters["workers"] = double(std::min(CoresAllowed(), KS::ThumbnailLoader::kMaxWorkers));
}
BENCHMARK(BM_Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The floor: the same reads, decodes and shrinks one after another, the time
// divided by the workers that could have run them side by side.
void BM_ThumbnailsFloor(benchmark::State& state)
{
    const Images& images = Images::Get();
    const int workers = std::min(CoresAllowed(), KS::ThumbnailLoader::kMaxWorkers);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kImages; ++i) {
            KS::ThumbnailData data;
            benchmark::DoNotOptimize(
                KS::ThumbnailLoader::Decode(images.Path(i), kThumbnail, kThumbnail, 1 << 30, data));
        }
        const std::chrono::duration<double> serial = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(serial.count() / workers);
    }
    state.counters["workers"] = double(workers);
}
BENCHMARK(BM_ThumbnailsFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

constexpr int kBatch = 256;

std::unique_ptr<KS::SceneRenderer>& Renderer()
{
    static std::unique_ptr<KS::SceneRenderer> renderer = [] {
        std::string error;
        return KS::SceneRenderer::CreateHeadless(64, 64, error);
    }();
    return renderer;
}

// 256 finished thumbnails handed over, one a frame; the time of the hand-overs alone.
void BM_HandOver(benchmark::State& state)
{
    if (Renderer() == nullptr) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    gfx::GraphicsDevice& device = Renderer()->GetRenderSystem().GetDevice();
    const Images& images = Images::Get();
    KS::gFileSystem_Linux.SetProjectDirectory(images.Folder());
    for (auto _ : state) {
        KS::ThumbnailTextures thumbnails(device);
        KS::FolderDescription listing;
        KS::gFileSystem_Linux.GetDirectoryListing(images.Folder(), listing);
        thumbnails.SetListing(listing, 1);
        for (int i = 0; i < kBatch; ++i) {
            thumbnails.LoadThumbnailAsync(static_cast<KS::FileDescription&>(*listing.children[size_t(i)]), kThumbnail,
                                          kThumbnail);
        }
        const_cast<KS::ThumbnailLoader&>(thumbnails.Loader()).WaitIdle();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            thumbnails.HandOver();
        }
        device.Frame();
        const std::chrono::duration<double> handed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(handed.count() / kBatch);
        thumbnails.FreeAll();
        device.Frame();
    }
    KS::gFileSystem_Linux.SetProjectDirectory("");
}
BENCHMARK(BM_HandOver)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

void BM_HandOverFloor(benchmark::State& state)
{
    if (Renderer() == nullptr) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    gfx::GraphicsDevice& device = Renderer()->GetRenderSystem().GetDevice();
    // A buffer for each, of a thumbnail's size, as each thumbnail has its own.
    std::vector<std::vector<uint8_t>> pixels(kBatch,
                                             std::vector<uint8_t>(size_t(kThumbnail) * kThumbnailHeight * 4, 0x80));
    std::vector<gfx::TextureHandle> textures(kBatch);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            textures[size_t(i)] =
                device.CreateTexture2D(kThumbnail, kThumbnailHeight, false, 1, gfx::TextureFormat::RGBA8, gfx::kSamplerClamp,
                                       pixels[size_t(i)].data(), uint32_t(pixels[size_t(i)].size()));
        }
        device.Frame();
        const std::chrono::duration<double> uploaded = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(uploaded.count() / kBatch);
        for (gfx::TextureHandle texture : textures) {
            device.Destroy(texture);
        }
        device.Frame();
    }
}
BENCHMARK(BM_HandOverFloor)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

} // namespace
