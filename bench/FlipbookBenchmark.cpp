// A looping flipbook of 100 frames of 256 x 256 pixels, one frame decoded per
// call: the component steps its clock one frame on and decodes that frame's
// stream into its frame image. Floors in the same run: the same streams
// decoded straight into a flat buffer, and a plain copy of a whole frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "assets/RLECodec.h"
#include "components/FlipbookComponent.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int32_t kFrames = 100;
constexpr int32_t kSide = 256;
constexpr size_t kFrameBytes = size_t(kSide) * size_t(kSide) * 4;
constexpr float kRate = 30.0f;

// A background with a square moving across it, so each delta holds skips, runs and literals.
std::vector<uint8_t> Picture(int32_t frame)
{
    std::vector<uint8_t> pixels(kFrameBytes);
    const int32_t left = (frame * 2) % (kSide - 48);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            const bool inSquare = x >= left && x < left + 48 && y >= 100 && y < 148;
            p[0] = inSquare ? uint8_t(200 + (x ^ y) % 50) : uint8_t(y);
            p[1] = inSquare ? 40 : uint8_t(x);
            p[2] = 90;
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<KS::ByteBuffer> EncodeAll()
{
    std::vector<KS::ByteBuffer> frames;
    std::vector<uint8_t> previous;
    for (int32_t k = 0; k < kFrames; ++k) {
        std::vector<uint8_t> pixels = Picture(k);
        frames.push_back(KS::EncodeRLE(pixels.data(), kSide, kSide, 0.0f, previous.empty() ? nullptr : previous.data()));
        previous = std::move(pixels);
    }
    return frames;
}

const std::vector<KS::ByteBuffer>& Frames()
{
    static const std::vector<KS::ByteBuffer> frames = EncodeAll();
    return frames;
}

void BM_FlipbookDecodePerFrame(benchmark::State& state)
{
    TestRootBuilder root;
    KS::Handle<KS::FlipbookAsset> asset = root.Make<KS::FlipbookAsset>();
    std::vector<KS::ByteBuffer> copies;
    for (const KS::ByteBuffer& frame : Frames()) {
        KS::ByteBuffer copy = KS::ByteBuffer::Allocate(frame.Size());
        std::memcpy(copy.Data(), frame.Data(), frame.Size());
        copies.push_back(std::move(copy));
    }
    asset->ManualSetup(std::move(copies), {}, 0.0f, false, 0, 0.0f, kSide, kSide, 4);
    asset->SetFramesPerSecond(kRate);
    asset->SetLoop(true);
    KS::Handle<KS::FlipbookComponent> flipbook = root.Make<KS::FlipbookComponent>();
    flipbook->SetAsset(asset);
    flipbook->RenderFrame(0.0f);
    flipbook->Play(0.0f);
    // Whole frame steps in double, so every call is due exactly one frame.
    double time = 0.0;
    for (auto _ : state) {
        time += 1.0 / double(kRate) * 1.0001;
        flipbook->RenderFrame(float(time));
        benchmark::DoNotOptimize(flipbook->GetFrameImage()->GetImage().pixels);
    }
    state.counters["frame"] = double(flipbook->GetFrameIndex());
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_FlipbookDecodePerFrame);

void BM_FlipbookDecodeFloor(benchmark::State& state)
{
    std::vector<uint8_t> target(kFrameBytes);
    size_t frame = 0;
    for (auto _ : state) {
        const KS::ByteBuffer& stream = Frames()[frame];
        KS::DecodeRLE(stream.Data(), stream.Size(), target.data(), target.size());
        frame = (frame + 1) % Frames().size();
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_FlipbookDecodeFloor);

void BM_FrameCopyFloor(benchmark::State& state)
{
    std::vector<uint8_t> source = Picture(0);
    std::vector<uint8_t> target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_FrameCopyFloor);

} // namespace
