/*
 * Builds small, fixed asset files in memory for the fuzz targets. The pixel generator feeds both
 * the image and the flipbook frames, and those frames are passed separately to the function that
 * wraps them in a file. The flipbook and audio set are filled in as engine objects and serialized
 * by them, whereas the Aseprite file is described as a list of chunks and built by the test
 * support code.
 */
#include "FuzzAssets.h"

#include <cstring>
#include <utility>

#include "assets/AsepriteTestSupport.h"
#include "assets/AudioSetAsset.h"
#include "assets/FlipbookAsset.h"
#include "assets/RLECodec.h"
#include "core/ObjectTracker.h"

namespace {

template <typename T>
KS::Handle<T> Make(int32_t pool)
{
    return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
}

} // namespace

std::vector<uint8_t> FuzzAssets::Pixels(int32_t width, int32_t height, uint8_t phase)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Wraps modulo 256. With phase 0, byte 3, the first alpha, is 3 * 37 + 128 = 239, and byte
        // 4 is 148; each phase step shifts every byte by 11.
        pixels[i] = uint8_t(i * 37 + phase * 11 + (i % 4 == 3 ? 128 : 0));
    }
    return pixels;
}

KS::Handle<KS::ImageAsset> FuzzAssets::Image(int32_t pool, int32_t width, int32_t height)
{
    KS::Handle<KS::ImageAsset> image = Make<KS::ImageAsset>(pool);
    std::vector<uint8_t> pixels = Pixels(width, height, 0);
    // Handed to SetRawData and not freed here, so it must be separate from the vector, which
    // releases its own storage on return.
    auto* buffer = new uint8_t[pixels.size()];
    std::memcpy(buffer, pixels.data(), pixels.size());
    image->SetRawData(buffer, width, height, 4);
    return image;
}

std::vector<KS::ByteBuffer> FuzzAssets::FlipbookFrames()
{
    std::vector<KS::ByteBuffer> frames;
    std::vector<uint8_t> previous;
    for (uint8_t k = 0; k < 3; ++k) {
        // k / 2 gives phases 0, 0 and 1: the second frame repeats the first, and the third changes
        // every byte.
        std::vector<uint8_t> pixels = Pixels(kFlipbookSide, kFlipbookSide, k / 2);
        frames.push_back(KS::EncodeRLE(pixels.data(), kFlipbookSide, kFlipbookSide, 0.0f,
                                       previous.empty() ? nullptr : previous.data()));
        previous = std::move(pixels);
    }
    return frames;
}

KS::ByteBuffer FuzzAssets::Flipbook(int32_t pool, std::vector<KS::ByteBuffer> frames)
{
    // Summed before the frames are moved away below.
    uint64_t total = 0;
    for (const KS::ByteBuffer& frame : frames) {
        total += frame.Size();
    }
    KS::Handle<KS::FlipbookAsset> flipbook = Make<KS::FlipbookAsset>(pool);
    flipbook->ManualSetup(std::move(frames), {"Frames/a.png"}, 0.0f, false, total, 0.5f, kFlipbookSide,
                          kFlipbookSide, 4);
    return flipbook->GetRawData(false);
}

KS::ByteBuffer FuzzAssets::AudioSet(int32_t pool)
{
    KS::Handle<KS::AudioSetAsset> set = Make<KS::AudioSetAsset>(pool);
    // Makes room for indices 0 and 1 before they are set.
    set->ResizeSoundPaths(2);
    set->SetSoundPath(0, "Sounds/step1.wav");
    set->SetSoundPath(1, "Sounds/step2.ogg");
    set->SetPlaySpeedRange(0.9f, 1.1f);
    set->SetVolumeRange(0.5f, 1.0f);
    return set->GetRawData(false);
}

std::vector<uint8_t> FuzzAssets::Aseprite()
{
    using namespace AsepriteTest;
    FileSpec spec;
    spec.width = 4;
    spec.height = 2;
    // Each Fill count equals its cel's width times height, such as 4 for 2 by 2.
    spec.frames = {{Layer("Back"), Layer("Group", 1, 1), Layer("Top", 1, 0, 1, 1, 200), Palette(2, 0, {0xFF0000FFu, 0x8000FF00u}),
                    Cel(0, 0, 0, 2, 2, Fill(4, 0xFF336699u)), Cel(2, 1, 0, 2, 1, Fill(2, 0x80FFFFFFu), true),
                    Tags({{"walk", 0, 1, 0, 0}}), Slice(1, 0, 1, 1)},
                   {LinkedCel(0, 0), Cel(2, 2, 1, 1, 1, Fill(1, 0xFF00FF00u))}};
    return Build(spec);
}
