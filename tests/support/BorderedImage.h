#pragma once

#include <cstdint>
#include <cstring>

#include "assets/ImageAsset.h"
#include "core/ObjectTracker.h"

// An image whose opaque block sits inside a transparent border one pixel wide,
// so that its traced outline is smaller than the image.
inline KS::Handle<KS::ImageAsset> MakeBorderedImage(int32_t pool, int32_t width, int32_t height)
{
    KS::Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(pool));
    auto* pixels = new uint8_t[size_t(width) * size_t(height) * 4];
    std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = 0xFF;
        }
    }
    image->SetRawData(pixels, width, height, 4);
    return image;
}
