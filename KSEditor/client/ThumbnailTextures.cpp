/*
 * Turns decoded images into textures and matches each finished thumbnail to the listed file that
 * wants it. LoadThumbnailAsync answers from mCache or sends the loader a request stamped with the
 * current generation and root; HandOver later collects results, uploads one and writes it through
 * mRecords into the file's record. mRecords holds plain pointers into the listing, so SetListing
 * must run again whenever the listing is replaced. Textures in mCache are destroyed here, while
 * those returned by LoadTexture, LoadFileTexture and MakeRGBA are not tracked and last until
 * Release.
 */
#include "client/ThumbnailTextures.h"

#include "graphics/GraphicsDevice.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"

namespace KS {

ThumbnailTextures::ThumbnailTextures(gfx::GraphicsDevice& device, uint64_t maxBytesInFlight)
    : mDevice(device), mLoader(maxBytesInFlight, kMaxFileSize)
{
}

ThumbnailTextures::~ThumbnailTextures()
{
    // Destroys the cached textures through mDevice, which must therefore outlive this object.
    DestroyTextures();
}

TextureRecord ThumbnailTextures::MakeTexture(const ThumbnailData& data)
{
    // Any channel count but 4 is uploaded as one byte a pixel.
    const gfx::TextureFormat format = data.channels == 4 ? gfx::TextureFormat::RGBA8 : gfx::TextureFormat::A8;
    return Create(data.pixels.data(), uint32_t(data.pixels.size()), data.width, data.height, format);
}

TextureRecord ThumbnailTextures::Create(const uint8_t* pixels, uint32_t size, int width, int height,
                                        gfx::TextureFormat format)
{
    // Checked before the casts below, which would wrap: a width of 65537 would become 1.
    if (width <= 0 || height <= 0 || width > UINT16_MAX || height > UINT16_MAX) {
        return TextureRecord();
    }
    const gfx::TextureHandle texture =
        mDevice.CreateTexture2D(uint16_t(width), uint16_t(height), false, 1, format, gfx::kSamplerClamp, pixels, size);
    return texture.Valid() ? TextureRecord{texture.idx, width, height} : TextureRecord();
}

TextureRecord ThumbnailTextures::MakeRGBA(const uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return TextureRecord();
    }
    // Four bytes a pixel: 256 x 128 gives 131072.
    return Create(rgba, uint32_t(width) * uint32_t(height) * 4u, width, height, gfx::TextureFormat::RGBA8);
}

void ThumbnailTextures::Release(uint16_t handle)
{
    if (handle != kNoTexture) {
        mDevice.Destroy(gfx::TextureHandle{handle});
    }
}

TextureRecord ThumbnailTextures::LoadTexture(const std::string& path, int width, int height)
{
    ThumbnailData data;
    return ThumbnailLoader::Decode(path, width, height, kMaxFileSize, data) ? MakeTexture(data) : TextureRecord();
}

TextureRecord ThumbnailTextures::LoadFileTexture(const FileDescription& file, int width, int height)
{
    ThumbnailData data;
    // Before the first SetListing mRoot is empty, and every file is refused because there is no
    // folder to hold it to.
    return !mRoot.empty() && ThumbnailLoader::Decode(file.fullPath, width, height, kMaxFileSize, data, mRoot)
               ? MakeTexture(data)
               : TextureRecord();
}

void ThumbnailTextures::LoadThumbnailAsync(FileDescription& file, int width, int height)
{
    ThumbnailRecord& thumbnail = file.thumbnail;
    // A record that has its texture or is waiting for one sends no second request, so this may be
    // called each frame.
    if (thumbnail.texture != ThumbnailRecord::kNoTexture || thumbnail.loading) {
        return;
    }
    if (const auto cached = mCache.find(file.relativePath); cached != mCache.end()) {
        // A file that did not decode stays loading: it is not asked again.
        thumbnail.loading = cached->second.failed;
        thumbnail.texture = cached->second.texture.handle;
        thumbnail.width = cached->second.texture.width;
        thumbnail.height = cached->second.texture.height;
        return;
    }
    thumbnail.loading = true;
    // The generation lets HandOver tell a result for a replaced listing from a current one.
    mLoader.Request({file.fullPath, file.relativePath, width, height, mGeneration, mRoot});
}

void ThumbnailTextures::IndexFolder(FolderDescription& folder)
{
    // Descends into subfolders, so files at every depth are found by relative path; folders
    // themselves get no entry.
    for (const std::unique_ptr<DirectoryItem>& child : folder.children) {
        if (child->kind == DirectoryItem::kFolder) {
            IndexFolder(static_cast<FolderDescription&>(*child));
        } else {
            mRecords[child->relativePath] = static_cast<FileDescription*>(child.get());
        }
    }
}

void ThumbnailTextures::SetListing(FolderDescription& listing, uint64_t generation)
{
    mRecords.clear();
    mGeneration = generation;
    // A listing's relative path is what its full path adds to the project folder.
    const std::string& full = listing.fullPath;
    const std::string& relative = listing.relativePath;
    // Cuts the relative path off the end of the full one: "/p/Game/Assets" with "Assets" leaves
    // "/p/Game/". An empty relative path, or one that is not the ending, leaves the full path as
    // root.
    mRoot = full.size() >= relative.size() && full.compare(full.size() - relative.size(), relative.size(), relative) == 0
                ? full.substr(0, full.size() - relative.size())
                : full;
    IndexFolder(listing);
}

void ThumbnailTextures::HandOver()
{
    for (const ThumbnailData& failed : mLoader.TakeFailures()) {
        // Only a failure of the current generation is remembered; an older one says nothing about
        // this listing's file.
        if (failed.generation == mGeneration) {
            mCache[failed.relativePath] = Cached{TextureRecord(), true};
        }
    }
    ThumbnailData data;
    while (mLoader.TakeNewest(data)) {
        // Asked for by a listing since replaced, or by a file since refreshed: its record is gone.
        const auto record = mRecords.find(data.relativePath);
        // Stale results are passed over without ending the loop, so they don't use up the frame's
        // one texture. A path already cached is skipped too, since overwriting its entry would
        // lose the handle of the texture it owns.
        if (data.generation != mGeneration || record == mRecords.end() || mCache.count(data.relativePath) != 0) {
            continue;
        }
        const TextureRecord texture = MakeTexture(data);
        mCache[data.relativePath] = Cached{texture, texture.handle == kNoTexture};
        ThumbnailRecord& thumbnail = record->second->thumbnail;
        thumbnail.texture = texture.handle;
        thumbnail.width = texture.width;
        thumbnail.height = texture.height;
        // Loading stays set when the texture could not be made, which keeps LoadThumbnailAsync
        // from asking again.
        thumbnail.loading = texture.handle == kNoTexture;
        return;
    }
}

void ThumbnailTextures::Drop(const std::string& relativePath)
{
    const auto cached = mCache.find(relativePath);
    if (cached != mCache.end()) {
        if (cached->second.texture.handle != kNoTexture) {
            mDevice.Destroy(gfx::TextureHandle{cached->second.texture.handle});
        }
        mCache.erase(cached);
    }
    if (const auto record = mRecords.find(relativePath); record != mRecords.end()) {
        // Also clears the loading mark, so a file that failed before can be requested again.
        record->second->thumbnail = ThumbnailRecord();
    }
}

// Entries of failed files hold no texture and are just forgotten.
void ThumbnailTextures::DestroyTextures()
{
    for (const auto& [path, cached] : mCache) {
        if (cached.texture.handle != kNoTexture) {
            mDevice.Destroy(gfx::TextureHandle{cached.texture.handle});
        }
    }
    mCache.clear();
}

void ThumbnailTextures::FreeAll()
{
    mLoader.Clear();
    DestroyTextures();
    // The listing's records still name the textures just destroyed, so they are reset as well.
    for (const auto& [path, record] : mRecords) {
        record->thumbnail = ThumbnailRecord();
    }
}

} // namespace KS
