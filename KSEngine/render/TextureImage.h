#pragma once

#include <cstdint>

namespace KS {

// What the render context reads of an image to hand its pixels to the host's
// renderer. The image asset kind implements it on a higher floor; the render
// context finds it on the image object it is given.
class TextureImage {
public:
    // One level of the mip chain; level 0 is the image itself.
    struct Level {
        const unsigned char* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 0;
    };

    virtual ~TextureImage() = default;

    // The image holds pixels.
    virtual bool TextureLoaded() const = 0;
    // Needs its first upload, or its pixels changed since the last one.
    virtual bool TextureNeedsUpload() const = 0;
    // Rebuilds the mip chain when it is stale (never forced) and returns the
    // number of levels, 1 or more while loaded.
    virtual int32_t PrepareTextureLevels() = 0;
    // Level i of the chain built by PrepareTextureLevels; empty out of range.
    virtual Level GetTextureLevel(int32_t level) const = 0;
    // A stand-in shown while the real pixels load: uploaded as one level.
    virtual bool IsTexturePlaceholder() const = 0;
    // Clears the needs-upload and pixels-changed state.
    virtual void MarkTextureUploaded() = 0;
};

} // namespace KS
