/*
 * Paints the engine's own images in memory and passes pixels on to an installed function that
 * turns them into an image object. Find gives the pixels away, so they are gone afterwards even
 * when no finder is installed.
 */
#include "render/BuiltInImages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace KS {

namespace {

// Written at start-up, read whenever a root makes its render context.
std::atomic<BuiltInImages::Finder> sFinder{nullptr};

ImagePixels MakePixels(int32_t side)
{
    ImagePixels image;
    image.width = side;
    image.height = side;
    image.channels = 4;
    // make_unique clears the bytes, so the image starts out transparent black.
    image.pixels = std::make_unique<unsigned char[]>(size_t(side) * size_t(side) * 4);
    return image;
}

} // namespace

void BuiltInImages::InstallFinder(Finder finder)
{
    // Paired with the acquire in Find: a thread that sees the finder also sees what was written
    // before it was installed.
    sFinder.store(finder, std::memory_order_release);
}

Handle<Object> BuiltInImages::Find(int32_t pool, const char* name, ImagePixels pixels)
{
    const Finder finder = sFinder.load(std::memory_order_acquire);
    return finder != nullptr ? finder(pool, name, std::move(pixels)) : Handle<Object>();
}

ImagePixels BuiltInImages::MakeWhite()
{
    ImagePixels image = MakePixels(8);
    std::memset(image.pixels.get(), 255, 8 * 8 * 4);
    return image;
}

ImagePixels BuiltInImages::MakeSoftDot()
{
    constexpr int32_t kSide = 32;
    constexpr float kRadius = 16.0f;
    ImagePixels image = MakePixels(kSide);
    unsigned char* out = image.pixels.get();
    for (int32_t row = 0; row < kSide; ++row) {
        for (int32_t column = 0; column < kSide; ++column) {
            // Adding 0.5 measures from the pixel's centre. Pixel (16, 16) lies about 0.707 from
            // the middle, which gives a falloff of 0.956 and alpha 232; a corner pixel lies beyond
            // the radius and is held at 0.
            const float dx = float(column) + 0.5f - kRadius;
            const float dy = float(row) + 0.5f - kRadius;
            const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / kRadius);
            out[0] = 255;
            out[1] = 255;
            out[2] = 255;
            out[3] = (unsigned char)(255.0f * falloff * falloff);
            out += 4;
        }
    }
    return image;
}

} // namespace KS
