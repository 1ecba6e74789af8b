/*
 * Keeps one bitmap and its optional mip chain in mImages, where entry 0 is the image itself. File
 * bytes enter through DecodeRawData, which fills level 0 from the decoder or with a placeholder
 * and then applies the dilation and mip options. FlipVertical and the colour edits rewrite level 0
 * in place and raise the upload flag; Resize and AddAlphaChannel build a new buffer for
 * ReplaceLevelZero, which also raises the flag that makes PrepareTextureLevels rebuild the chain.
 * The encoders read level 0 only and return an empty buffer when it has no pixels.
 */
#include "assets/ImageAsset.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "assets/AssetDatabase.h"
#include "assets/ImageDecoder.h"
#include "assets/PixelComparison.h"
#include "assets/RLECodec.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/RootServices.h"

namespace KS {

namespace {

// Shared by all images and read on each export. Null makes GetRawData pass 0, which means no
// limit.
std::atomic<ImageAsset::ExportDimensionQuery> sExportDimensionQuery{nullptr};

// Image has no destructor, so dropping or overwriting an entry leaks its buffer unless this ran
// first. Clearing the pointer and the allocator makes a second call do nothing. Width, height and
// channels stay as they were.
void FreePixels(ImageAsset::Image& image)
{
    switch (image.allocator) {
    case ImageAsset::Allocator::kArrayNew:
        delete[] image.pixels;
        break;
    case ImageAsset::Allocator::kCHeap:
        std::free(image.pixels);
        break;
    case ImageAsset::Allocator::kWebP:
        WebPFree(image.pixels);
        break;
    case ImageAsset::Allocator::kNone:
        break;
    }
    image.pixels = nullptr;
    image.allocator = ImageAsset::Allocator::kNone;
}

// When Allocate hands back an empty buffer the copy is skipped and that buffer is returned, so a
// failed copy looks to the caller just like a failed encoding.
ByteBuffer CopyToBuffer(const uint8_t* bytes, size_t size)
{
    ByteBuffer out = ByteBuffer::Allocate(size);
    if (!out.Empty()) {
        std::memcpy(out.Data(), bytes, size);
    }
    return out;
}

ByteBuffer CopyToBuffer(const std::vector<uint8_t>& bytes)
{
    return bytes.empty() ? ByteBuffer() : CopyToBuffer(bytes.data(), bytes.size());
}

// Any channel count other than 3 is read as four bytes per pixel, so callers must let only 3 and 4
// through. Rows are tightly packed: 100 RGB pixels make a stride of 300 bytes.
ByteBuffer EncodeWebP(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, float quality)
{
    uint8_t* encoded = nullptr;
    const size_t size = channels == 3 ? WebPEncodeRGB(pixels, width, height, width * 3, quality, &encoded)
                                      : WebPEncodeRGBA(pixels, width, height, width * 4, quality, &encoded);
    // The library's buffer goes back to the library; the caller gets a new[] copy.
    ByteBuffer out = size > 0 && encoded != nullptr ? CopyToBuffer(encoded, size) : ByteBuffer();
    WebPFree(encoded);
    return out;
}

// The size of the file is not known until the writer returns, so it is gathered in a vector first
// and then copied into a buffer of the exact size.
ByteBuffer EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels)
{
    std::vector<uint8_t> encoded;
    if (stbi_write_png_to_func(&WriteImageToBuffer, &encoded, width, height, channels, pixels, width * channels) == 0) {
        return ByteBuffer();
    }
    return CopyToBuffer(encoded);
}

} // namespace

// Appends because a writer may deliver one file in several calls, as the JPEG writer does. A null
// pointer or a size that is not positive adds nothing.
void WriteImageToBuffer(void* context, void* data, int size)
{
    if (context == nullptr || data == nullptr || size <= 0) {
        return;
    }
    std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.reserve(out.size() + size_t(size));
    out.insert(out.end(), bytes, bytes + size);
}

ImageAsset::~ImageAsset()
{
    for (Image& image : mImages) {
        FreePixels(image);
    }
}

// Goes back to a single empty level with both options off. The buffers are released before assign,
// which would otherwise throw away the only pointers to them.
void ImageAsset::Init()
{
    Asset::Init();
    for (Image& image : mImages) {
        FreePixels(image);
    }
    mImages.assign(1, Image());
    mSmoothScaling.store(false);
    mDilateAlpha.store(false);
    mNeedsUpload.store(false);
    mPixelsChanged.store(false);
    mDecoding.store(false);
}

// Loading -----------------------------------------------------------------------

void ImageAsset::DecodeRawData(ByteBuffer& bytes)
{
    mNeedsUpload.exchange(false, std::memory_order_acq_rel);
    mPixelsChanged.exchange(false, std::memory_order_acq_rel);
    // Raised before any level is touched, so Loaded answers false until the pixels, their dilation
    // and their mip chain are complete.
    mDecoding.exchange(true, std::memory_order_acq_rel);
    if (mImages[0].pixels != nullptr) {
        Discard();
    }
    SetLoadFailed(false);
    if (bytes.Data() == nullptr) {
        MakePlaceholder();
    } else {
        DecodeInto(bytes.Data(), bytes.Size());
        // Dilation has to come before the chain: the smaller levels are resampled from level 0 and
        // would otherwise blend in the old colours of its transparent pixels.
        if (GetDilateAlpha()) {
            DilateAlpha();
        }
        if (GetSmoothScaling()) {
            UpdateMipMaps(true);
        }
    }
    // The upload request is set before the decode is declared over, so a thread that sees the
    // decode end also sees the request.
    mNeedsUpload.exchange(true, std::memory_order_acq_rel);
    mDecoding.exchange(false, std::memory_order_acq_rel);
}

void ImageAsset::DecodeInto(const uint8_t* bytes, size_t size)
{
    const ImageDecoder::Result decoded = ImageDecoder::Decode(bytes, size);
    if (decoded.pixels == nullptr) {
        KS_ERROR("Image %s is not a PNG, JPEG, GIF, WebP, BMP, TGA or PSD image that can be read; it was not loaded",
                 GetPathCopy().c_str());
        return;
    }
    Image& image = mImages[0];
    image.pixels = decoded.pixels;
    // The decoder reports which function must release its buffer, and the level records it for
    // FreePixels.
    image.allocator = decoded.release == ImageDecoder::Release::kWebP ? Allocator::kWebP : Allocator::kCHeap;
    image.width = decoded.width;
    image.height = decoded.height;
    image.channels = 4;
}

// Fills 8 x 8 pixels, 256 bytes. The little-endian store writes 0xFFFF00FF as the bytes FF 00 FF
// FF: red 255, green 0, blue 255, alpha 255. Level 0 then has pixels, so Loaded can answer true
// although the failed state is set.
void ImageAsset::MakePlaceholder()
{
    const size_t count = size_t(kPlaceholderSize) * kPlaceholderSize;
    uint8_t* pixels = new uint8_t[count * 4];
    for (size_t i = 0; i < count; ++i) {
        StoreLittleEndian32(pixels + i * 4, 0xFFFF00FFu);
    }
    Image& image = mImages[0];
    FreePixels(image);
    image = {kPlaceholderSize, kPlaceholderSize, 4, pixels, Allocator::kArrayNew};
    mPlaceholder.store(true, std::memory_order_release);
    SetLoadFailed(true);
}

void ImageAsset::Discard()
{
    for (Image& image : mImages) {
        FreePixels(image);
    }
    // The buffers are already released, so this drops only records. One entry must remain because
    // the rest of the class reads mImages[0] without a check.
    mImages.resize(1);
    mPlaceholder.store(false, std::memory_order_release);
    SetLoadFailed(false);
}

// The level keeps its entry and its size, with null pixels. An index past the end is ignored.
void ImageAsset::FreeImage(size_t level)
{
    if (level < mImages.size()) {
        FreePixels(mImages[level]);
    }
}

// The flag is read first, with acquire order, to pair with the end of DecodeRawData: once it reads
// false after a decode, the pointer written by the loader thread is visible too. While a decode
// runs, the short circuit leaves mImages unread.
bool ImageAsset::Loaded() const
{
    return !mDecoding.load(std::memory_order_acquire) && mImages[0].pixels != nullptr;
}

void ImageAsset::SetRawData(uint8_t* pixels, int32_t width, int32_t height, int32_t channels)
{
    ReplaceLevelZero(pixels, width, height, channels);
}

// Takes ownership of the buffer, which must come from new[] because the allocator recorded here
// leads to delete[]. Null pixels are accepted and leave an empty level. Discard also clears the
// placeholder mark, and both flags are raised only when the new level is in place.
void ImageAsset::ReplaceLevelZero(uint8_t* pixels, int32_t width, int32_t height, int32_t channels)
{
    if (mImages[0].pixels != nullptr) {
        Discard();
    }
    mImages.resize(1);
    FreePixels(mImages[0]);
    mImages[0] = {width, height, channels, pixels, pixels != nullptr ? Allocator::kArrayNew : Allocator::kNone};
    mNeedsUpload.exchange(true, std::memory_order_acq_rel);
    mPixelsChanged.exchange(true, std::memory_order_acq_rel);
    SetLoadFailed(false);
}

// Export ------------------------------------------------------------------------

ByteBuffer ImageAsset::GetRawData(bool forExport)
{
    const Image& image = mImages[0];
    if (!forExport) {
        // The borrowed view holds only as long as level 0 keeps this buffer. The null test is
        // needed because Discard keeps the size, so ByteCount would still count the released
        // bytes.
        return ByteBuffer::Borrow(image.pixels, image.pixels != nullptr ? image.ByteCount() : 0);
    }
    const ExportDimensionQuery query = sExportDimensionQuery.load(std::memory_order_acquire);
    return EncodeForExport(query != nullptr ? query(GetPool()) : 0);
}

void ImageAsset::SetExportDimensionQuery(ExportDimensionQuery query)
{
    sExportDimensionQuery.store(query, std::memory_order_release);
}

// Scales both sides by the longer one, which keeps the shape: 4000 x 1000 with a limit of 1000
// gives a scale of 0.25 and so 1000 x 250. An image within the limit keeps its size, and level 0
// itself is not changed.
ByteBuffer ImageAsset::EncodeForExport(int32_t maxDimension) const
{
    const Image& image = mImages[0];
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || image.channels <= 0) {
        return ByteBuffer();
    }
    const uint8_t* pixels = image.pixels;
    int32_t width = image.width;
    int32_t height = image.height;
    std::unique_ptr<uint8_t[]> scaled;
    if (maxDimension > 0 && (width > maxDimension || height > maxDimension)) {
        const float scale = float(maxDimension) / float(std::max(width, height));
        // Truncation can bring the shorter side to 0, hence the lower bound: 4096 x 1 with a limit
        // of 1024 gives a height of 0.25, which becomes 1.
        const int32_t newWidth = std::max(1, int32_t(float(width) * scale));
        const int32_t newHeight = std::max(1, int32_t(scale * float(height)));
        scaled.reset(ResizeImageBuffer(pixels, width, height, image.channels, newWidth, newHeight));
        // If the resample fails, the full-size pixels are encoded instead. The smaller buffer
        // belongs to scaled and so lives until the encoder has returned.
        if (scaled != nullptr) {
            pixels = scaled.get();
            width = newWidth;
            height = newHeight;
        }
    }
    if (image.channels == 3 || image.channels == 4) {
        return EncodeWebP(pixels, width, height, image.channels, float(kExportQuality));
    }
    return EncodePNG(pixels, width, height, image.channels);
}

ByteBuffer ImageAsset::CompressPNG() const
{
    const Image& image = mImages[0];
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        return ByteBuffer();
    }
    return EncodePNG(image.pixels, image.width, image.height, image.channels);
}

ByteBuffer ImageAsset::CompressJPEG(int32_t quality) const
{
    const Image& image = mImages[0];
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        return ByteBuffer();
    }
    std::vector<uint8_t> encoded;
    if (stbi_write_jpg_to_func(&WriteImageToBuffer, &encoded, image.width, image.height, image.channels,
                               image.pixels, quality) == 0) {
        return ByteBuffer();
    }
    return CopyToBuffer(encoded);
}

ByteBuffer ImageAsset::CompressWEBP(int32_t quality) const
{
    const Image& image = mImages[0];
    // Other channel counts fail here, whereas EncodeForExport turns to PNG for them.
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        (image.channels != 3 && image.channels != 4)) {
        return ByteBuffer();
    }
    return EncodeWebP(image.pixels, image.width, image.height, image.channels, float(quality));
}

// A previous frame that does not match is no failure: before stays null and EncodeRLE gets no
// reference frame.
ByteBuffer ImageAsset::CompressRLE(float tolerance, const Handle<ImageAsset>& previous) const
{
    if (!HasRGBA()) {
        return ByteBuffer();
    }
    const Image& image = mImages[0];
    // A previous frame of another size or layout would be read past its end.
    const uint8_t* before = nullptr;
    if (previous.Valid() && previous->HasRGBA() && previous->GetWidth() == image.width &&
        previous->GetHeight() == image.height) {
        before = previous->GetImage().pixels;
    }
    return EncodeRLE(image.pixels, size_t(image.width), size_t(image.height), tolerance, before);
}

// Pixel edits -------------------------------------------------------------------

uint8_t* ImageAsset::ResizeImageBuffer(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                                       int32_t newWidth, int32_t newHeight)
{
    // The sides are tested before the casts, which would turn a negative one into a huge number.
    // The product is taken in 64 bits, where two positive 32-bit sides cannot overflow.
    if (pixels == nullptr || width <= 0 || height <= 0 || channels <= 0 || channels > 4 || newWidth <= 0 ||
        newHeight <= 0 || uint64_t(newWidth) * uint64_t(newHeight) > kMaxPixels) {
        return nullptr;
    }
    uint8_t* out = new (std::nothrow) uint8_t[size_t(newWidth) * size_t(newHeight) * size_t(channels)];
    if (out == nullptr) {
        return nullptr;
    }
    // The zeros are the row strides and stand for tightly packed rows. The library returns 0 on
    // failure.
    if (stbir_resize_uint8(pixels, width, height, 0, out, newWidth, newHeight, 0, channels) == 0) {
        delete[] out;
        return nullptr;
    }
    return out;
}

// The new buffer is complete before level 0 is replaced, so a failed resample leaves the image and
// its flags alone. Sources with fewer than four channels are resampled as they are and widened
// afterwards.
void ImageAsset::Resize(int32_t width, int32_t height)
{
    const Image& image = mImages[0];
    uint8_t* resized = ResizeImageBuffer(image.pixels, image.width, image.height, image.channels, width, height);
    if (resized == nullptr) {
        return;
    }
    const int32_t channels = image.channels;
    ReplaceLevelZero(resized, width, height, channels);
    if (channels <= 3) {
        AddAlphaChannel();
    }
}

// Needs a new buffer, as four bytes per pixel do not fit in the old one. A grey pixel 80 becomes
// 80 80 80 255, and grey with alpha 80 40 becomes 80 80 80 40.
void ImageAsset::AddAlphaChannel()
{
    const Image& image = mImages[0];
    if (image.pixels == nullptr || image.channels < 1 || image.channels > 3) {
        return;
    }
    const size_t count = size_t(image.width) * size_t(image.height);
    uint8_t* out = new (std::nothrow) uint8_t[count * 4];
    if (out == nullptr) {
        return;
    }
    const int32_t channels = image.channels;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* in = image.pixels + i * size_t(channels);
        uint8_t* pixel = out + i * 4;
        if (channels == 3) {
            pixel[0] = in[0];
            pixel[1] = in[1];
            pixel[2] = in[2];
            pixel[3] = 255;
        } else {
            // Grey, with its own alpha when it has one.
            pixel[0] = pixel[1] = pixel[2] = in[0];
            pixel[3] = channels == 2 ? in[1] : 255;
        }
    }
    ReplaceLevelZero(out, image.width, image.height, 4);
}

// Swaps rows from the outside in. With 5 rows, 0 changes with 4 and 1 with 3, while the middle row
// stays.
void ImageAsset::FlipVertical()
{
    Image& image = mImages[0];
    const size_t rowBytes = size_t(std::max(image.width, 0)) * size_t(std::max(image.channels, 0));
    if (image.pixels == nullptr || image.height < 2 || rowBytes == 0) {
        return;
    }
    uint8_t scratch[2048];
    for (int32_t i = 0; i < image.height / 2; ++i) {
        uint8_t* top = image.pixels + size_t(i) * rowBytes;
        uint8_t* bottom = image.pixels + size_t(image.height - 1 - i) * rowBytes;
        for (size_t at = 0; at < rowBytes; at += sizeof(scratch)) {
            // Rows pass through the fixed scratch buffer in pieces, so nothing is allocated: 5000
            // bytes go as 2048, 2048 and 904.
            const size_t chunk = std::min(sizeof(scratch), rowBytes - at);
            std::memcpy(scratch, top + at, chunk);
            std::memcpy(top + at, bottom + at, chunk);
            std::memcpy(bottom + at, scratch, chunk);
        }
    }
    MarkEdited();
}

void ImageAsset::DilateAlpha()
{
    Image& image = mImages[0];
    if (image.pixels == nullptr || image.width <= 0 || image.height < 0 || image.channels < 4) {
        return;
    }
    // Breadth first from every filled pixel: each transparent pixel takes the
    // colour of a nearest filled one, visiting neighbours right, left, below,
    // above. Linear in the pixel count, however the filled pixels lie.
    const size_t width = size_t(image.width);
    const size_t count = width * size_t(image.height);
    const size_t stride = size_t(image.channels);
    // Recoloured pixels keep alpha 0, so alpha cannot show which ones are finished; this array
    // does.
    std::vector<uint8_t> reached(count, 0);
    std::vector<size_t> frontier;
    for (size_t i = 0; i < count; ++i) {
        if (image.pixels[i * stride + 3] != 0) {
            reached[i] = 1;
            frontier.push_back(i);
        }
    }
    // The vector serves as the queue: next walks it while new pixels are appended, and reached
    // lets each pixel in at most once. If only the first pixel of a single row is filled, the
    // second takes its colour, the third takes it from the second, and so on. With no filled pixel
    // the loop never runs.
    for (size_t next = 0; next < frontier.size(); ++next) {
        const size_t from = frontier[next];
        const size_t x = from % width;
        // SIZE_MAX stands for a neighbour off the image. The column tests stop the search from
        // wrapping: at width 4, index 3 has no right neighbour, since index 4 starts the next row.
        const size_t neighbours[4] = {x + 1 < width ? from + 1 : SIZE_MAX, x > 0 ? from - 1 : SIZE_MAX,
                                      from + width < count ? from + width : SIZE_MAX,
                                      from >= width ? from - width : SIZE_MAX};
        for (size_t to : neighbours) {
            if (to == SIZE_MAX || reached[to] != 0) {
                continue;
            }
            reached[to] = 1;
            std::memcpy(image.pixels + to * stride, image.pixels + from * stride, 3);
            frontier.push_back(to);
        }
    }
}

// The old chain is released even when smooth scaling is off, which is how switching the option off
// gets rid of it.
void ImageAsset::UpdateMipMaps(bool force)
{
    if (!force && !PixelsChanged()) {
        return;
    }
    for (size_t level = 1; level < mImages.size(); ++level) {
        FreePixels(mImages[level]);
    }
    mImages.resize(1);
    const Image& base = mImages[0];
    if (GetSmoothScaling() && base.width >= kMinMipSource && base.height >= kMinMipSource) {
        Image source;
        // Tests the source just halved, not the new level: 64 x 64 gives 32, 16, 8 and 4, and
        // stops there because the last source, 8, is below 12. A 6 x 6 base still gets one level
        // of 3 x 3.
        do {
            // A copy, because push_back may move the entries. It shares the buffer without owning
            // it.
            source = mImages.back();
            Image level{source.width / 2, source.height / 2, source.channels, nullptr, Allocator::kNone};
            level.pixels = ResizeImageBuffer(source.pixels, source.width, source.height, source.channels,
                                             level.width, level.height);
            level.allocator = level.pixels != nullptr ? Allocator::kArrayNew : Allocator::kNone;
            mImages.push_back(level);
        } while (source.width >= 2 * kMinMipSource && source.height >= 2 * kMinMipSource);
    }
    mPixelsChanged.exchange(false, std::memory_order_acq_rel);
}

bool ImageAsset::HasRGBA() const
{
    const Image& image = mImages[0];
    return image.pixels != nullptr && image.channels == 4 && image.width > 0 && image.height > 0;
}

// Stops at the first pixel that is not fully opaque, so a fourth channel filled with 255 counts as
// no alpha.
bool ImageAsset::HasAlpha() const
{
    const Image& image = mImages[0];
    if (image.pixels == nullptr || image.channels < 4 || image.width <= 0 || image.height <= 0) {
        return false;
    }
    const size_t count = size_t(image.width) * size_t(image.height);
    for (size_t i = 0; i < count; ++i) {
        if (image.pixels[i * size_t(image.channels) + 3] != 255) {
            return true;
        }
    }
    return false;
}

void ImageAsset::ClearAlpha()
{
    if (!HasRGBA()) {
        return;
    }
    Image& image = mImages[0];
    const size_t count = size_t(image.width) * size_t(image.height);
    for (size_t i = 0; i < count; ++i) {
        image.pixels[i * 4 + 3] = 255;
    }
    MarkEdited();
}

void ImageAsset::ReplaceColorPreserveAlpha(const Color& color)
{
    if (!HasRGBA()) {
        return;
    }
    Image& image = mImages[0];
    // Components are truncated, not rounded: 0.5 gives 127.5 and is stored as 127.
    const uint8_t rgb[3] = {uint8_t(int32_t(color.r * 255.0f)), uint8_t(int32_t(color.g * 255.0f)),
                            uint8_t(int32_t(color.b * 255.0f))};
    const size_t count = size_t(image.width) * size_t(image.height);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(image.pixels + i * 4, rgb, 3);
    }
    MarkEdited();
}

// Fills outward from (x, y) in three steps: sort out the pixels that equal the seed, grow row
// spans from a stack of seeds, and fade the pixels that border the area. Only alpha bytes change,
// so colours read later in the fill still match the original image.
void ImageAsset::ConvertClearColorToAlpha(int32_t x, int32_t y, float tolerance)
{
    if (!HasRGBA() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
        return;
    }
    Image& image = mImages[0];
    const size_t width = size_t(image.width);
    const size_t height = size_t(image.height);
    uint8_t* const pixels = image.pixels;
    // The load puts red in the low byte and alpha in the high one, which the mask removes.
    auto colour = [pixels](size_t index) { return LoadLittleEndian32(pixels + index * 4) & 0x00FFFFFFu; };
    const uint32_t seed = colour(size_t(y) * width + size_t(x));
    // Per pixel: the seed's colour (alpha aside) or not yet known, in one plain
    // pass; the tolerance test, which is dear, only for pixels the fill reaches.
    enum : uint8_t { kUnknown = 0, kInside = 1, kOutside = 2, kDone = 4 };
    const size_t count = width * height;
    std::unique_ptr<uint8_t[]> state(new uint8_t[count]);  // every byte written by the pass below
    for (size_t p = 0; p < count; ++p) {
        state[p] = colour(p) == seed ? kInside : kUnknown;
    }
    // Stores the verdict, so the costly comparison runs at most once per pixel.
    auto inside = [&](size_t index) {
        uint8_t& s = state[index];
        if (s == kUnknown) {
            s = ComparePixels(seed, colour(index), tolerance) ? kInside : kOutside;
        }
        return s == kInside;
    };
    // A pixel next to the area that failed the test: faded, or left half-transparent.
    auto edge = [&](size_t index) {
        state[index] |= kDone;
        const uint32_t c = colour(index);
        // A border pixel that passes at four times the tolerance becomes fully transparent;
        // another gets 0x44, or 68 of 255. Neither becomes a seed, so the fill does not spread
        // through it.
        const uint32_t alpha = ComparePixels(seed, c, 4.0f * tolerance) ? 0u : uint32_t(kMaskBorderAlpha);
        StoreLittleEndian32(pixels + index * 4, c | (alpha << 24));
    };
    // The 4-connected area, a row span at a time, keeping its colours: each
    // span turns transparent, the pixels just past its ends are edges, and
    // the rows above and below give one seed per run of area pixels. The
    // columns of the span a seed came from are done in that row already.
    struct Seed {
        size_t index;
        size_t doneFrom;  // columns, in the row the seed came from
        size_t doneTo;
        bool fromBelow;
    };
    // The first seed has an empty column range, 0 to 0, so both rows next to its span are scanned
    // in full.
    std::vector<Seed> seeds{{size_t(y) * width + size_t(x), 0, 0, false}};
    while (!seeds.empty()) {
        // Copied before the pop, since later pushes reuse or move the storage. It hides the colour
        // of the same name, which inside and edge captured earlier.
        const Seed seed = seeds.back();
        seeds.pop_back();
        const size_t start = seed.index;
        // Spans above and below may each have seeded the same run; the later seed finds it done.
        if ((state[start] & kDone) != 0) {
            continue;
        }
        // At width 10, index 23 gives a row from 20 up to, but not including, 30.
        const size_t rowStart = start - start % width;
        const size_t rowEnd = rowStart + width;  // one past the row
        // The span turns transparent as it is found.
        auto take = [&](size_t p) {
            state[p] |= kDone;
            pixels[p * 4 + 3] = 0;
        };
        take(start);
        size_t left = start;
        while (left > rowStart && (state[left - 1] & kDone) == 0 && inside(left - 1)) {
            take(--left);
        }
        size_t right = start + 1;  // one past the span
        while (right < rowEnd && (state[right] & kDone) == 0 && inside(right)) {
            take(right++);
        }
        if (left > rowStart && (state[left - 1] & kDone) == 0) {
            edge(left - 1);
        }
        if (right < rowEnd && (state[right] & kDone) == 0) {
            edge(right);
        }
        const size_t row = rowStart / width;
        for (const bool below : {true, false}) {
            if ((below && row + 1 >= height) || (!below && row == 0)) {
                continue;
            }
            // True only for the row the seed came from, where the parent span has already finished
            // its columns.
            const bool cameFrom = seed.doneTo > seed.doneFrom && seed.fromBelow == below;
            bool inRun = false;
            for (size_t p = left; p < right; ++p) {
                const size_t column = p - rowStart;
                if (cameFrom && column >= seed.doneFrom && column < seed.doneTo) {
                    // Jumps over the parent's columns: if they are 4 up to 7, p lands on column 6
                    // and the loop's increment moves it to 7. A jump past the span ends the scan.
                    p = rowStart + seed.doneTo - 1;
                    inRun = false;
                    continue;
                }
                const size_t n = below ? p + width : p - width;
                if ((state[n] & kDone) != 0) {
                    inRun = false;
                } else if (inside(n)) {
                    // One seed is enough for a run, as its span grows both ways. If columns 3 to 5
                    // and 7 are inside and 6 is not, 3 and 7 become seeds and 6 an edge.
                    if (!inRun) {
                        // Seen from row + 1 the span's row lies above it.
                        seeds.push_back({n, left - rowStart, right - rowStart, !below});
                    }
                    inRun = true;
                } else {
                    edge(n);
                    inRun = false;
                }
            }
        }
    }
    MarkEdited();
}

// Rebuilds the chain only if level 0 is flagged as changed, so it has to run before the levels are
// fetched. The count is at least 1.
int32_t ImageAsset::PrepareTextureLevels()
{
    UpdateMipMaps(false);
    return int32_t(GetLevelCount());
}

TextureImage::Level ImageAsset::GetTextureLevel(int32_t level) const
{
    if (level < 0 || size_t(level) >= mImages.size()) {
        return {};
    }
    // The pixel pointer is lent, not copied, and is null for a level without pixels.
    const Image& image = mImages[size_t(level)];
    return {image.pixels, image.width, image.height, image.channels};
}

// An image that is already loaded keeps its pixels, and the ones passed in are dropped. Otherwise
// release hands the buffer to level 0, which will free it with delete[].
Handle<Object> ImageAsset::FindOrCreateBuiltIn(int32_t pool, const char* name, ImagePixels pixels)
{
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(pool);
    if (!database.Valid()) {
        return Handle<Object>();
    }
    Handle<ImageAsset> image = database->GetOrCreateAsset<ImageAsset>(name);
    if (image.Valid() && !image->Loaded()) {
        image->SetRawData(pixels.pixels.release(), pixels.width, pixels.height, pixels.channels);
    }
    return image;
}

} // namespace KS
