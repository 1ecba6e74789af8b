// Loading a 2048x2048 PNG into an image asset beside stb_image decoding the
// same bytes alone (the floor), and decoding one 1280x720 flipbook frame
// beside a memcpy of its pixels (the floor). Each pair runs in the same
// program, so the ratio of the two times is what to read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb_image.h>

#include "assets/ImageAsset.h"
#include "assets/RLECodec.h"
#include "core/ByteOrder.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace {

// A picture with smooth areas and edges, as a PNG file.
const std::vector<uint8_t>& Png()
{
    // Built on the first call and kept for the program's life. Both PNG benchmarks call this
    // before their loops, so neither the drawing nor the compression is timed.
    static const std::vector<uint8_t> sPng = [] {
        const int32_t side = 2048;
        uint8_t* pixels = new uint8_t[size_t(side) * side * 4];
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                // For x = 100, y = 40 the parts are 100 / 8 = 12, 40 / 16 = 2 and (100 ^ 40) >> 6
                // = 1, giving 0xFF01020C. Stored low byte first, that is red 12, green 2, blue 1,
                // alpha 255.
                const uint32_t word = 0xFF000000u | uint32_t((x / 8) & 0xFF) | (uint32_t((y / 16) & 0xFF) << 8) |
                                      (uint32_t(((x ^ y) >> 6) & 0xFF) << 16);
                KS::StoreLittleEndian32(pixels + (size_t(y) * side + size_t(x)) * 4, word);
            }
        }
        KS::Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(0));
        image->SetRawData(pixels, side, side, 4);
        KS::ByteBuffer png = image->CompressPNG();
        // Copied out because png ends with this lambda, while the vector outlives it.
        return std::vector<uint8_t>(png.Data(), png.Data() + png.Size());
    }();
    return sPng;
}

void BM_ImageAssetDecodePNG(benchmark::State& state)
{
    const std::vector<uint8_t>& png = Png();
    // One asset serves the whole loop, so every pass after the first decodes into an asset that
    // has already been decoded into.
    KS::Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(0));
    for (auto _ : state) {
        KS::ByteBuffer bytes = KS::ByteBuffer::Borrow(png.data(), png.size());
        image->DecodeRawData(bytes);
        benchmark::DoNotOptimize(image->GetImage().pixels);
    }
}
BENCHMARK(BM_ImageAssetDecodePNG)->Unit(benchmark::kMillisecond);

void BM_ImageAssetDecodePNG_Floor_stbi(benchmark::State& state)
{
    const std::vector<uint8_t>& png = Png();
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int components = 0;
        // The last argument asks for four channels whatever the file holds, so a decoded picture
        // takes 2048 * 2048 * 4 = 16,777,216 bytes. Its allocation and release are both inside the
        // timed loop.
        stbi_uc* pixels = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &components, 4);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
}
BENCHMARK(BM_ImageAssetDecodePNG_Floor_stbi)->Unit(benchmark::kMillisecond);

struct Frames {
    std::vector<uint32_t> previous;
    std::vector<uint32_t> current;
    KS::ByteBuffer stream;
};

// Two 1280x720 frames where a moving band changes and the rest stays.
const Frames& FlipbookFrames()
{
    static const Frames* sFrames = [] {
        Frames* frames = new Frames;
        const size_t width = 1280;
        const size_t height = 720;
        frames->previous.resize(width * height);
        frames->current.resize(width * height);
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t background = 0xFF000000u | uint32_t(y & 0xFF);
                frames->previous[y * width + x] = background;
                // The band covers 400 of 1280 columns. Neighbours in a row differ by 7, so it
                // holds no horizontal runs of equal pixels, and its smallest value, 300 * 7 =
                // 2100, is above any background value, so every band pixel changes.
                frames->current[y * width + x] =
                    x >= 300 && x < 700 ? 0xFF000000u | uint32_t((x * 7 + y * 3) & 0xFFFFFF) : background;
            }
        }
        frames->stream = KS::EncodeRLE(reinterpret_cast<const uint8_t*>(frames->current.data()), width, height, 0.0f,
                                       reinterpret_cast<const uint8_t*>(frames->previous.data()));
        return frames;
    }();
    return *sFrames;
}

void BM_FlipbookFrameDecode(benchmark::State& state)
{
    const Frames& frames = FlipbookFrames();
    // Starts as the frame the stream was encoded against. It is not reset between passes, since
    // that would add a copy of 3,686,400 bytes to each timed decode.
    std::vector<uint32_t> destination = frames.previous;
    for (auto _ : state) {
        KS::DecodeRLE(frames.stream.Data(), frames.stream.Size(), reinterpret_cast<uint8_t*>(destination.data()),
                      destination.size() * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlipbookFrameDecode)->Unit(benchmark::kMicrosecond);

void BM_FlipbookFrameDecode_Floor_memcpy(benchmark::State& state)
{
    const Frames& frames = FlipbookFrames();
    std::vector<uint32_t> destination(frames.current.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), frames.current.data(), destination.size() * 4);
        // Makes the compiler treat the copied pixels as read, so the memcpy cannot be dropped as
        // unused work.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlipbookFrameDecode_Floor_memcpy)->Unit(benchmark::kMicrosecond);

} // namespace
