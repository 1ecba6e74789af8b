#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/Asset.h"
#include "assets/ImageDecoder.h"
#include "core/ByteBuffer.h"
#include "core/Color.h"
#include "core/Handle.h"
#include "render/BuiltInImages.h"
#include "render/TextureImage.h"

namespace KS {

// The engine's bitmap: one image of 8-bit channels (RGBA after decoding) and
// an optional chain of smaller mip levels. Decodes file bytes on a loader
// thread, tells the render context through its flags when to upload, encodes
// itself for export and offers the pixel edits of the editor and the
// flipbook encoder.
//
// The flags are atomic: the render context and Loaded read them while a
// decode runs. The pixels are not guarded; the main thread touches them only
// once Loaded says so.
class ImageAsset : public Asset, public TextureImage {
public:
    // How a level's buffer was made, so it is freed by the same allocator.
    enum class Allocator : uint8_t { kNone, kArrayNew, kCHeap, kWebP };

    struct Image {
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 0;       // bytes per pixel; 4 for every decoded image
        uint8_t* pixels = nullptr;  // width x height x channels, rows top to bottom; null for none
        Allocator allocator = Allocator::kNone;

        size_t ByteCount() const { return size_t(width) * size_t(height) * size_t(channels); }
    };

    static constexpr int32_t kPlaceholderSize = 8;        // opaque magenta, for a failed read
    static constexpr int32_t kExportQuality = 80;         // lossy WebP
    static constexpr int32_t kMinMipSource = 6;           // smaller images get no chain
    static constexpr int32_t kMaxDimension = ImageDecoder::kMaxDimension;  // a side beyond this is refused on decoding
    static constexpr uint64_t kMaxPixels = ImageDecoder::kMaxPixels;      // 512 MB of RGBA; more is refused
    static constexpr uint8_t kMaskBorderAlpha = 0x44;     // what the mask tool leaves on a soft edge

    // The largest side an export running in the pool lets an image keep; 0
    // for no limit.
    using ExportDimensionQuery = int32_t (*)(int32_t pool);

    ~ImageAsset() override;
    void Init() override;
    // Takes nothing out of the buffer: decoders copy what they keep. No bytes
    // give the placeholder and the failed state; bytes no decoder reads give
    // no pixels (not loaded) and no message.
    void DecodeRawData(ByteBuffer& bytes) override;
    // Frees every level's pixels and keeps level 0's size; clears the failed state.
    void Discard() override;
    bool Loaded() const override;
    // Not for export: level 0's own pixels, borrowed. For export: lossy WebP
    // (PNG for other than 3 or 4 channels), downsized to the export's limit.
    ByteBuffer GetRawData(bool forExport) override;

    // The export encoding with the given largest side (0: none).
    ByteBuffer EncodeForExport(int32_t maxDimension) const;
    // Installed by whatever runs exports; without one images keep their size.
    static void SetExportDimensionQuery(ExportDimensionQuery query);

    void FreeImage(size_t level);
    // Takes a new[] buffer of width x height x channels bytes as level 0.
    void SetRawData(uint8_t* pixels, int32_t width, int32_t height, int32_t channels);
    // Resamples level 0; on failure nothing changes. Leaves 4 channels.
    void Resize(int32_t width, int32_t height);
    // A new[] buffer resampled as Resize does; null on failure.
    static uint8_t* ResizeImageBuffer(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                                      int32_t newWidth, int32_t newHeight);
    // 1, 2 or 3 channels become 4 (grey spread over red, green and blue; the
    // colour bytes keep their order); alpha 255 where there was none.
    void AddAlphaChannel();
    void FlipVertical();
    // Gives fully transparent pixels the colour of the nearest filled one in
    // scan order, so filtering pulls in no dark fringe; alpha is unchanged.
    void DilateAlpha();
    // Rebuilds the chain when forced or when level 0 changed.
    void UpdateMipMaps(bool force);
    void MarkAsUploaded() { mNeedsUpload.store(false, std::memory_order_release); }
    bool HasAlpha() const;
    void ClearAlpha();
    void ReplaceColorPreserveAlpha(const Color& color);
    // The mask tool: flood-fills the colour under (x, y) to transparent.
    void ConvertClearColorToAlpha(int32_t x, int32_t y, float tolerance);

    // Encodings of level 0, each in a new[] buffer; empty on failure.
    ByteBuffer CompressPNG() const;
    ByteBuffer CompressJPEG(int32_t quality) const;
    ByteBuffer CompressWEBP(int32_t quality) const;
    // The flipbook frame stream, against the previous frame when the handle is valid.
    ByteBuffer CompressRLE(float tolerance, const Handle<ImageAsset>& previous) const;

    size_t GetLevelCount() const { return mImages.size(); }
    const Image& GetImage(size_t level = 0) const { return mImages[level]; }
    int32_t GetWidth() const { return mImages[0].width; }
    int32_t GetHeight() const { return mImages[0].height; }

    bool GetSmoothScaling() const { return mSmoothScaling.load(std::memory_order_acquire); }
    void SetSmoothScaling(bool smooth) { mSmoothScaling.store(smooth, std::memory_order_release); }
    bool GetDilateAlpha() const { return mDilateAlpha.load(std::memory_order_acquire); }
    void SetDilateAlpha(bool dilate) { mDilateAlpha.store(dilate, std::memory_order_release); }
    bool NeedsUpload() const { return mNeedsUpload.load(std::memory_order_acquire); }
    bool PixelsChanged() const { return mPixelsChanged.load(std::memory_order_acquire); }
    void SetPixelsChanged() { mPixelsChanged.exchange(true, std::memory_order_acq_rel); }
    // Level 0 was rewritten in place: upload it again with a rebuilt chain.
    void MarkPixelsChanged()
    {
        MarkEdited();
        SetPixelsChanged();
    }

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
    void DecodeInto(const uint8_t* bytes, size_t size);
    void MakePlaceholder();
    // Level 0 becomes the new[] buffer; the old levels are freed.
    void ReplaceLevelZero(uint8_t* pixels, int32_t width, int32_t height, int32_t channels);
    bool HasRGBA() const;
    void MarkEdited() { mNeedsUpload.exchange(true, std::memory_order_acq_rel); }

    std::vector<Image> mImages = std::vector<Image>(1);  // [0] the image, then mip levels each half the one before
    std::atomic<bool> mSmoothScaling{false};  // build a mip chain
    std::atomic<bool> mDilateAlpha{false};    // recolour transparent pixels after decoding
    std::atomic<bool> mNeedsUpload{false};    // the pixels changed since the last upload
    std::atomic<bool> mPixelsChanged{false};  // level 0 replaced: rebuild the chain before uploading
    std::atomic<bool> mDecoding{false};       // DecodeRawData is running
    std::atomic<bool> mPlaceholder{false};    // level 0 is the failed-read stand-in
};

// The write callback of the image writers: appends to the std::vector<uint8_t> given as context.
void WriteImageToBuffer(void* context, void* data, int size);

} // namespace KS
