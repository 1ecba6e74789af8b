#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "graphics/GfxTypes.h"
#include "platform/ThumbnailLoader.h"
#include "shell/EditorUIFrameParameters.h"

namespace gfx {
class GraphicsDevice;
}

namespace KS {

struct FileDescription;
class FolderDescription;

// The editor's images as textures: at once at full size, or as thumbnails
// decoded on worker threads and made textures on the main thread, one a
// frame, the newest first. Finished thumbnails are kept by exact project
// path until the file changes or another project opens. Main thread only.
class ThumbnailTextures {
public:
    static constexpr uint64_t kMaxFileSize = ThumbnailLoader::kDefaultMaxFileSize;

    explicit ThumbnailTextures(gfx::GraphicsDevice& device, uint64_t maxBytesInFlight = ThumbnailLoader::kDefaultBytesInFlight);
    ~ThumbnailTextures();
    ThumbnailTextures(const ThumbnailTextures&) = delete;
    ThumbnailTextures& operator=(const ThumbnailTextures&) = delete;

    // The image at path as a texture fitting width x height (-1, -1: its own size); no texture on failure.
    TextureRecord LoadTexture(const std::string& path, int width, int height);
    // A project file's image likewise, refused when it leads out of the project folder.
    TextureRecord LoadFileTexture(const FileDescription& file, int width, int height);
    // Fills the file's thumbnail record now from the cache, or later from a worker.
    void LoadThumbnailAsync(FileDescription& file, int width, int height);
    // The listing the hand-over fills; records of earlier listings are gone.
    // Its project folder is where every file decoded from now must lie.
    void SetListing(FolderDescription& listing, uint64_t generation);
    // Once a frame: at most one finished thumbnail becomes a texture.
    void HandOver();
    // The file changed: its thumbnail goes and is made again when next asked for.
    void Drop(const std::string& relativePath);
    // Another project: every thumbnail goes.
    void FreeAll();
    // A texture of the caller's own (a snapshot's thumbnail), kept until Release.
    TextureRecord MakeRGBA(const uint8_t* rgba, int width, int height);
    void Release(uint16_t handle);

    const ThumbnailLoader& Loader() const { return mLoader; }
    size_t CachedCount() const { return mCache.size(); }

private:
    // A texture, or a file that did not decode (asked no more until it changes).
    struct Cached {
        TextureRecord texture;
        bool failed = false;
    };

    TextureRecord MakeTexture(const ThumbnailData& data);
    // No texture for a side of 0 or past 16 bits.
    TextureRecord Create(const uint8_t* pixels, uint32_t size, int width, int height, gfx::TextureFormat format);
    void DestroyTextures();
    void IndexFolder(FolderDescription& folder);

    gfx::GraphicsDevice& mDevice;
    ThumbnailLoader mLoader;
    std::unordered_map<std::string, Cached> mCache;              // by project-relative path, case kept
    std::unordered_map<std::string, FileDescription*> mRecords;  // the current listing's files
    uint64_t mGeneration = 0;
    std::string mRoot;  // the listing's project folder
};

} // namespace KS
