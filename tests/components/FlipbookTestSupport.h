/*
 * Makes small flipbooks whose frames can be told apart by a single byte, and reads that byte back
 * from a decoded image. MakeFlipbook encodes the pixels of FramePixels into an asset, and
 * ShownMark's result is meant to be compared with MarkOf for the expected frame.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "assets/RLECodec.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace FlipbookTest {

constexpr int32_t kWidth = 4;
constexpr int32_t kHeight = 2;

// Frame k is a flat colour whose red byte is the frame's mark.
inline uint8_t MarkOf(int32_t frame)
{
    // Frames 0, 1 and 2 give 10, 30 and 50. From frame 13 on the cast wraps, 270 becoming 14, but
    // the marks stay distinct for the first 64 frames.
    return uint8_t(10 + frame * 20);
}

inline std::vector<uint8_t> FramePixels(int32_t frame)
{
    std::vector<uint8_t> pixels(size_t(kWidth * kHeight * 4));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = MarkOf(frame);
        pixels[i + 1] = 0;
        pixels[i + 2] = uint8_t(255 - MarkOf(frame));
        pixels[i + 3] = 255;
    }
    return pixels;
}

// Each frame encoded against the one before, as the loader job does.
inline std::vector<KS::ByteBuffer> EncodeFrames(int32_t count)
{
    std::vector<KS::ByteBuffer> frames;
    std::vector<uint8_t> previous;
    for (int32_t k = 0; k < count; ++k) {
        std::vector<uint8_t> pixels = FramePixels(k);
        // The first frame has no predecessor, which a null pointer tells the encoder.
        frames.push_back(KS::EncodeRLE(pixels.data(), kWidth, kHeight, 0.0f, previous.empty() ? nullptr : previous.data()));
        previous = pixels;
    }
    return frames;
}

inline KS::Handle<KS::FlipbookAsset> MakeFlipbook(int32_t pool, int32_t frames, float framesPerSecond, bool loop)
{
    KS::Handle<KS::FlipbookAsset> asset(KS::ObjectTracker::GetInstance()->CreateObject<KS::FlipbookAsset>(pool));
    asset->ManualSetup(EncodeFrames(frames), {"frames/0.png"}, 0.0f, false, 0, 0.5f, kWidth, kHeight, 4);
    asset->SetFramesPerSecond(framesPerSecond);
    asset->SetLoop(loop);
    return asset;
}

// The mark the frame image shows; -1 without one.
inline int32_t ShownMark(const KS::Handle<KS::ImageAsset>& image)
{
    // The result is wider than a byte so that -1 cannot equal a mark. One byte is enough because
    // the frames are flat.
    if (!image.Valid() || image->GetImage().pixels == nullptr) {
        return -1;
    }
    return image->GetImage().pixels[0];
}

} // namespace FlipbookTest
