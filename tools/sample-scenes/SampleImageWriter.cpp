/*
 * Turns a colour function into a PNG file and its image asset. Write fills a pixel buffer, gives
 * it to a new asset, has the asset compress it and saves the result, returning the asset only if
 * the file was written.
 */
#include "SampleImageWriter.h"

#include <string>
#include <utility>

#include "core/ObjectTracker.h"

SampleImageWriter::SampleImageWriter(const char* program, int32_t pool, std::filesystem::path projectFolder)
    : SampleFileWriter(program, pool, std::move(projectFolder))
{
}

KS::Handle<KS::ImageAsset> SampleImageWriter::Write(const char* name, int32_t width, int32_t height,
                                                    const Colour& colour) const
{
    KS::Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(Pool()));
    auto* pixels = new uint8_t[size_t(width) * size_t(height) * 4];
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgba = colour(x, y);
            // Rows run from the top, four bytes a pixel: at width 48, pixel (2, 1) starts at byte
            // (48 + 2) * 4 = 200. The shifts store red, green, blue, alpha on any byte order.
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = uint8_t(rgba >> 24);
            p[1] = uint8_t(rgba >> 16);
            p[2] = uint8_t(rgba >> 8);
            p[3] = uint8_t(rgba);
        }
    }
    image->SetRawData(pixels, width, height, 4);
    const std::string path = std::string("Images/") + name;
    image->SetPath(path.c_str());
    const KS::ByteBuffer png = image->CompressPNG();
    return WriteFile(path, png.Data(), png.Size()) ? image : KS::Handle<KS::ImageAsset>();
}
