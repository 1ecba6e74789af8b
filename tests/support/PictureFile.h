#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "assets/ImageAsset.h"
#include "core/ObjectTracker.h"

// A flat picture of the size and grey level written as a PNG file, over any
// earlier one; encoded through an image of the pool.
inline void WritePictureFile(const std::filesystem::path& file, int32_t width, int32_t height, int32_t pool,
                             uint8_t grey = 90)
{
    KS::Handle<KS::ImageAsset> picture(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(pool));
    const size_t size = size_t(width) * size_t(height) * 4;
    uint8_t* pixels = new uint8_t[size];
    std::memset(pixels, grey, size);
    picture->SetRawData(pixels, width, height, 4);
    const KS::ByteBuffer png = picture->CompressPNG();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.Data()), std::streamsize(png.Size()));
}
