#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/Asset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "render/BuiltInImages.h"
#include "render/TextureImage.h"

namespace KS {

// The engine's in-memory bitmap: level 0 is the image, further levels its mip
// chain. The render context reads it through TextureImage and knows from its
// flags when to upload it again. Pixels are bytes of 8-bit channels, rows top
// to bottom, no padding; four-channel pixels are red, green, blue, alpha.
//
// Decoded on a loader thread while the main thread may ask Loaded and the
// render context reads the flags: those are atomic. The main thread touches
// the pixels only once Loaded is true.
class ImageAsset : public Asset, public TextureImage {
public:
    // One level.
    struct Image {
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 0;
        unsigned char* pixels = nullptr;  // width x height x channels bytes; null when none
    };

    void Init() override;
    // File bytes decode into level 0 as four channels; no bytes (a failed
    // read) give the placeholder, 8 by 8 opaque magenta, with the load-failed
    // flag set. Bytes that do not decode leave no pixels.
    void DecodeRawData(ByteBuffer& bytes) override;
    // Frees every level's pixels and keeps level 0's size; clears the load-failed flag.
    void Discard() override;
    bool Loaded() const override;
    // Not for export: the image's own pixels, borrowed.
    ByteBuffer GetRawData(bool forExport) override;

    // Takes an array-new buffer as level 0 (discarding the old pixels) and
    // marks the image for upload with a rebuilt mip chain.
    void SetRawData(unsigned char* pixels, int32_t width, int32_t height, int32_t channels);
    // Rebuilds the mip chain when level 0 changed or when forced. Without
    // smooth scaling the chain is level 0 alone.
    void UpdateMipMaps(bool force);
    void MarkAsUploaded() { mNeedsUpload.store(false, std::memory_order_release); }
    // Level i; an empty record out of range.
    Image GetImage(int32_t level) const;
    int32_t GetLevelCount() const { return int32_t(mImages.size()); }
    bool NeedsUpload() const { return mNeedsUpload.load(std::memory_order_acquire); }
    bool PixelsChanged() const { return mPixelsChanged.load(std::memory_order_acquire); }
    // Marks level 0's pixels as rewritten in place.
    void MarkPixelsChanged();

    // The render context's built-in images: the image called name in the
    // pool's asset database, created with the pixels when missing.
    static Handle<Object> FindOrCreateBuiltIn(int32_t pool, const char* name, ImagePixels pixels);

    // TextureImage
    bool TextureLoaded() const override { return Loaded(); }
    bool TextureNeedsUpload() const override { return NeedsUpload() || PixelsChanged(); }
    int32_t PrepareTextureLevels() override;
    Level GetTextureLevel(int32_t level) const override;
    bool IsTexturePlaceholder() const override { return mPlaceholder.load(std::memory_order_acquire); }
    void MarkTextureUploaded() override { MarkAsUploaded(); }

private:
    // Pixels freed the way they were allocated.
    struct Pixels {
        void operator()(unsigned char* pixels) const;
        bool allocatedWithNew = true;
    };
    using PixelBuffer = std::unique_ptr<unsigned char[], Pixels>;
    struct Stored {
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 0;
        PixelBuffer pixels{nullptr, Pixels{}};
    };

    std::vector<Stored> mImages;  // never empty after Init
    std::atomic<bool> mNeedsUpload{false};
    std::atomic<bool> mPixelsChanged{false};
    std::atomic<bool> mDecoding{false};
    std::atomic<bool> mPlaceholder{false};
    std::atomic<bool> mHasPixels{false};  // level 0 holds pixels; read by Loaded on any thread
};

} // namespace KS
