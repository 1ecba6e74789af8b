#include "assets/ImageAsset.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"

#include <stb_image.h>

namespace KS {

namespace {

constexpr int32_t kPlaceholderSide = 8;

} // namespace

void ImageAsset::Pixels::operator()(unsigned char* pixels) const
{
    if (allocatedWithNew) {
        delete[] pixels;
    } else {
        stbi_image_free(pixels);
    }
}

void ImageAsset::Init()
{
    Asset::Init();
    mImages.clear();
    mImages.emplace_back();
}

void ImageAsset::DecodeRawData(ByteBuffer& bytes)
{
    mNeedsUpload.store(false, std::memory_order_release);
    mPixelsChanged.store(false, std::memory_order_release);
    mDecoding.store(true, std::memory_order_release);
    Discard();
    if (bytes.Empty()) {
        Stored& image = mImages.front();
        image.width = kPlaceholderSide;
        image.height = kPlaceholderSide;
        image.channels = 4;
        image.pixels = PixelBuffer(new unsigned char[kPlaceholderSide * kPlaceholderSide * 4], Pixels{true});
        for (int32_t i = 0; i < kPlaceholderSide * kPlaceholderSide; ++i) {
            std::memcpy(image.pixels.get() + i * 4, "\xff\x00\xff\xff", 4);
        }
        mPlaceholder.store(true, std::memory_order_release);
        SetLoadFailed(true);
    } else if (bytes.Size() <= size_t(std::numeric_limits<int>::max())) {
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* decoded = stbi_load_from_memory(bytes.Data(), int(bytes.Size()), &width, &height, &channels, 4);
        Stored& image = mImages.front();
        image.pixels = PixelBuffer(decoded, Pixels{false});
        if (decoded != nullptr) {
            image.width = width;
            image.height = height;
            image.channels = 4;
        }
    }
    mHasPixels.store(mImages.front().pixels != nullptr, std::memory_order_release);
    mNeedsUpload.store(true, std::memory_order_release);
    mDecoding.store(false, std::memory_order_release);
}

void ImageAsset::Discard()
{
    mHasPixels.store(false, std::memory_order_release);
    mImages.resize(1);
    mImages.front().pixels.reset();
    mPlaceholder.store(false, std::memory_order_release);
    SetLoadFailed(false);
}

bool ImageAsset::Loaded() const
{
    return !mDecoding.load(std::memory_order_acquire) && mHasPixels.load(std::memory_order_acquire);
}

ByteBuffer ImageAsset::GetRawData(bool forExport)
{
    const Stored& image = mImages.front();
    if (forExport || image.pixels == nullptr) {
        return ByteBuffer();
    }
    return ByteBuffer::Borrow(image.pixels.get(),
                              size_t(image.width) * size_t(image.height) * size_t(image.channels));
}

void ImageAsset::SetRawData(unsigned char* pixels, int32_t width, int32_t height, int32_t channels)
{
    Discard();
    Stored& image = mImages.front();
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels = PixelBuffer(pixels, Pixels{true});
    mHasPixels.store(pixels != nullptr, std::memory_order_release);
    mNeedsUpload.store(true, std::memory_order_release);
    mPixelsChanged.store(true, std::memory_order_release);
}

void ImageAsset::UpdateMipMaps(bool force)
{
    if (!force && !PixelsChanged()) {
        return;
    }
    mImages.resize(1);
    mPixelsChanged.store(false, std::memory_order_release);
}

ImageAsset::Image ImageAsset::GetImage(int32_t level) const
{
    if (level < 0 || level >= int32_t(mImages.size())) {
        return {};
    }
    const Stored& image = mImages[size_t(level)];
    return {image.width, image.height, image.channels, image.pixels.get()};
}

void ImageAsset::MarkPixelsChanged()
{
    mNeedsUpload.store(true, std::memory_order_release);
    mPixelsChanged.store(true, std::memory_order_release);
}

int32_t ImageAsset::PrepareTextureLevels()
{
    UpdateMipMaps(false);
    return GetLevelCount();
}

TextureImage::Level ImageAsset::GetTextureLevel(int32_t level) const
{
    const Image image = GetImage(level);
    return {image.pixels, image.width, image.height, image.channels};
}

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
