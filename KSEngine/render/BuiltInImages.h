#pragma once

#include <cstdint>
#include <memory>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

// The pixels of an image the engine makes itself, owned until handed over.
struct ImagePixels {
    std::unique_ptr<unsigned char[]> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
};

// The three images every render context draws with when it has nothing
// better, and how a context reaches the pool's image assets to bind them. The
// image asset kind installs the finder at start-up; without one the handles
// stay null and every texture falls back to -1.
class BuiltInImages {
public:
    // Finds the image asset called name in the pool's asset database; when
    // there is none, creates it and gives it the pixels (an existing image
    // keeps its own). The object must implement TextureImage. Main thread.
    using Finder = Handle<Object> (*)(int32_t pool, const char* name, ImagePixels pixels);

    static void InstallFinder(Finder finder);
    // Null when the finder is missing or found nothing.
    static Handle<Object> Find(int32_t pool, const char* name, ImagePixels pixels);

    // "White" and "Error": 8 by 8, four channels, opaque white.
    static ImagePixels MakeWhite();
    // "SoftDot": 32 by 32, four channels, white with alpha falling off as
    // (1 - d / 16)² with the distance d of the pixel centre from the middle.
    static ImagePixels MakeSoftDot();
};

} // namespace KS
