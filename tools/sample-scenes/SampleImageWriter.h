#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "SampleFileWriter.h"
#include "assets/ImageAsset.h"
#include "core/Handle.h"

// A colour in the writer's 0xRRGGBBAA form, each channel 0 to 255.
constexpr uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
}

// Writes the small images a sample scene shows, made by code, as PNGs under
// the project's "Images" folder, and hands back their assets for the scene's
// objects.
class SampleImageWriter : public SampleFileWriter {
public:
    // colour(x, y) of a pixel counted from the top left, as 0xRRGGBBAA.
    using Colour = std::function<uint32_t(int32_t, int32_t)>;

    // program names the writer in its error lines; images are made in pool.
    SampleImageWriter(const char* program, int32_t pool, std::filesystem::path projectFolder);

    // A width x height image written as "Images/<name>" and named by that
    // project path; a null handle, after an error line, when it is not written.
    KS::Handle<KS::ImageAsset> Write(const char* name, int32_t width, int32_t height, const Colour& colour) const;
};
