/*
 * Exercises the path from an image file to a texture on a headless graphics device. Relist reads
 * the folder into a new listing and gives it to the ThumbnailTextures under a new generation
 * number; a request then marks a file's record as loading, workers decode the pixels, and
 * HandOver, called once a frame, turns finished pixels into textures. Waiting for the workers
 * before counting frames makes the results repeatable despite the threads. Other tests cover the
 * cache, which outlives a listing, and the direct loads that return a texture at once.
 */
#include "client/ThumbnailTextures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "graphics/GraphicsDevice.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Linux.h"
#include "platform/FolderDescription.h"
#include "platform/PngImageWriter.h"
#include "render/SceneRenderer.h"

namespace KS {
namespace {

// Thumbnails of a project folder's images on a headless device, the folder
// listed as the client lists it.
class ThumbnailTexturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        mRenderer = SceneRenderer::CreateHeadless(64, 64, error);
        ASSERT_NE(mRenderer, nullptr) << error;
        mThumbnails = std::make_unique<ThumbnailTextures>(Device());
        gFileSystem_Linux.SetProjectDirectory(mFolder.string());
    }
    // The thumbnails go first because their textures live on the device that mRenderer owns. This
    // also runs after a failed SetUp, when mThumbnails may still be null, and reset accepts that.
    void TearDown() override
    {
        mThumbnails.reset();
        gFileSystem_Linux.SetProjectDirectory("");
    }

    gfx::GraphicsDevice& Device() { return mRenderer->GetRenderSystem().GetDevice(); }

    // Every byte is the same value, so tests tell images apart by size and not by content. The
    // casts make the product size_t, four bytes a pixel: 1024 by 512 needs 2097152 bytes.
    void WritePng(const std::string& name, int width, int height)
    {
        const std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0xC0);
        std::string error;
        ASSERT_TRUE(PngImageWriter::Write((mFolder / name).string(), rgba.data(), width, height, error)) << error;
    }

    // Lists the folder afresh, as a refresh does: the records before are gone.
    void Relist()
    {
        // The assignment destroys the previous listing at once, so a reference obtained from File
        // before a Relist dangles and must be fetched again.
        mListing = std::make_unique<FolderDescription>();
        gFileSystem_Linux.GetDirectoryListing(mFolder.string(), *mListing);
        // The number rises before use, so the first listing is generation 1 and no two listings in
        // a test share one.
        mThumbnails->SetListing(*mListing, ++mGeneration);
    }

    FileDescription& File(const std::string& name)
    {
        for (const auto& child : mListing->children) {
            if (child->name == name) {
                return static_cast<FileDescription&>(*child);
            }
        }
        ADD_FAILURE() << name << " is not listed";
        static FileDescription none;
        return none;
    }

    // Every decode asked for so far has finished; then the frames' hand-overs.
    void DecodeThenFrames(int frames)
    {
        // Loader hands out a const reference while WaitIdle changes the loader, hence the cast.
        // Without the wait, how many thumbnails a frame finds ready would depend on thread timing.
        const_cast<ThumbnailLoader&>(mThumbnails->Loader()).WaitIdle();
        for (int frame = 0; frame < frames; ++frame) {
            mThumbnails->HandOver();
        }
    }

    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    std::unique_ptr<SceneRenderer> mRenderer;
    std::unique_ptr<ThumbnailTextures> mThumbnails;
    std::unique_ptr<FolderDescription> mListing;
    uint64_t mGeneration = 0;
};

// Waiting between the two requests makes a.png finish decoding first, so the order under test is
// fixed. The single frame that follows must then take b.png, the newer, and leave a.png loading
// until the second frame.
TEST_F(ThumbnailTexturesTest, OneThumbnailBecomesATextureEachFrameTheNewestFirst)
{
    WritePng("a.png", 1024, 512);
    WritePng("b.png", 512, 1024);
    Relist();
    mThumbnails->LoadThumbnailAsync(File("a.png"), 128, 128);
    const_cast<ThumbnailLoader&>(mThumbnails->Loader()).WaitIdle();
    mThumbnails->LoadThumbnailAsync(File("b.png"), 128, 128);
    EXPECT_TRUE(File("a.png").thumbnail.loading);
    DecodeThenFrames(1);
    EXPECT_TRUE(File("a.png").thumbnail.loading) << "the older one waits a frame";
    const ThumbnailRecord& b = File("b.png").thumbnail;
    ASSERT_NE(b.texture, ThumbnailRecord::kNoTexture);
    EXPECT_FALSE(b.loading);
    // The image is fitted into 128 by 128 with its shape kept: 512 by 1024 shrinks by 8 to 64 by
    // 128, and a.png, 1024 by 512, to 128 by 64.
    EXPECT_EQ(b.width, 64);
    EXPECT_EQ(b.height, 128);
    DecodeThenFrames(1);
    const ThumbnailRecord& a = File("a.png").thumbnail;
    ASSERT_NE(a.texture, ThumbnailRecord::kNoTexture);
    EXPECT_EQ(a.width, 128);
    EXPECT_EQ(a.height, 64);
    EXPECT_NE(a.texture, b.texture);
}

TEST_F(ThumbnailTexturesTest, TheCacheKeepsExactPathsAndAFreshListingReusesIt)
{
    // The two names differ only in case, so a cache that folded case would give both files one
    // thumbnail. Their sizes tell them apart, and being under 128 they are not enlarged.
    WritePng("Hero.png", 40, 20);
    WritePng("hero.png", 20, 40);
    Relist();
    mThumbnails->LoadThumbnailAsync(File("Hero.png"), 128, 128);
    mThumbnails->LoadThumbnailAsync(File("hero.png"), 128, 128);
    DecodeThenFrames(2);
    EXPECT_EQ(File("Hero.png").thumbnail.width, 40);
    EXPECT_EQ(File("hero.png").thumbnail.width, 20);
    const uint16_t texture = File("Hero.png").thumbnail.texture;
    Relist();
    // No wait or frame follows this request, so the texture has to be set on the new record within
    // the call itself. The request count stays at 2 for three calls.
    mThumbnails->LoadThumbnailAsync(File("Hero.png"), 128, 128);
    EXPECT_EQ(File("Hero.png").thumbnail.texture, texture) << "found cached, not decoded again";
    EXPECT_EQ(mThumbnails->Loader().RequestCount(), 2u);
}

TEST_F(ThumbnailTexturesTest, ARefreshedImageLosesItsThumbnailAndIsDecodedAgain)
{
    WritePng("tile.png", 32, 32);
    Relist();
    mThumbnails->LoadThumbnailAsync(File("tile.png"), 128, 128);
    DecodeThenFrames(1);
    ASSERT_EQ(File("tile.png").thumbnail.width, 32);
    // The new size makes a stale thumbnail visible: 32 wide means the old pixels, 48 the new. Drop
    // takes the name relative to the project folder, clears the record in the current listing and
    // empties the cache entry, after which a request decodes again.
    WritePng("tile.png", 48, 16);
    mThumbnails->Drop("tile.png");
    EXPECT_EQ(File("tile.png").thumbnail.texture, ThumbnailRecord::kNoTexture);
    EXPECT_EQ(mThumbnails->CachedCount(), 0u);
    mThumbnails->LoadThumbnailAsync(File("tile.png"), 128, 128);
    DecodeThenFrames(1);
    EXPECT_EQ(File("tile.png").thumbnail.width, 48);
    EXPECT_EQ(File("tile.png").thumbnail.height, 16);
}

TEST_F(ThumbnailTexturesTest, AFileThatDoesNotDecodeGetsNoTextureAndIsAskedOnce)
{
    std::ofstream(mFolder / "broken.png") << "\x89PNG\r\n\x1a\n but no more";
    Relist();
    mThumbnails->LoadThumbnailAsync(File("broken.png"), 128, 128);
    DecodeThenFrames(2);
    // A failed decode leaves the record loading with no texture. The fresh record after Relist
    // ends in the same state, yet the loader's count stays at 1, so the failure is remembered
    // beyond the listing.
    EXPECT_TRUE(File("broken.png").thumbnail.loading);
    EXPECT_EQ(File("broken.png").thumbnail.texture, ThumbnailRecord::kNoTexture);
    Relist();
    mThumbnails->LoadThumbnailAsync(File("broken.png"), 128, 128);
    DecodeThenFrames(1);
    EXPECT_TRUE(File("broken.png").thumbnail.loading);
    EXPECT_EQ(mThumbnails->Loader().RequestCount(), 1u);
}

// The records the workers were asked for go while a thousand decode: their
// pixels are dropped, nothing touches the old records, the new ones ask anew.
TEST_F(ThumbnailTexturesTest, TheListingRebuiltWhileAThousandDecodeDropsTheirPixels)
{
    // One image is encoded and then copied 999 times, which gives a thousand valid files cheaply.
    WritePng("image0.png", 8, 8);
    for (int i = 1; i < 1000; ++i) {
        std::filesystem::copy_file(mFolder / "image0.png", mFolder / ("image" + std::to_string(i) + ".png"));
    }
    Relist();
    for (int i = 0; i < 1000; ++i) {
        mThumbnails->LoadThumbnailAsync(File("image" + std::to_string(i) + ".png"), 128, 128);
    }
    // Nothing waits before this, so decodes may be finished, running or still queued when the old
    // records are destroyed. No HandOver has run either, so even finished pixels belong to the old
    // generation and must not reach the cache.
    Relist();
    DecodeThenFrames(3);
    EXPECT_EQ(mThumbnails->CachedCount(), 0u);
    EXPECT_EQ(File("image0.png").thumbnail.texture, ThumbnailRecord::kNoTexture);
    EXPECT_FALSE(File("image0.png").thumbnail.loading);
    mThumbnails->LoadThumbnailAsync(File("image0.png"), 128, 128);
    DecodeThenFrames(1);
    EXPECT_NE(File("image0.png").thumbnail.texture, ThumbnailRecord::kNoTexture);
}

TEST_F(ThumbnailTexturesTest, AnotherProjectFreesEveryThumbnail)
{
    WritePng("a.png", 16, 16);
    Relist();
    mThumbnails->LoadThumbnailAsync(File("a.png"), 128, 128);
    DecodeThenFrames(1);
    // The device may hold textures of the renderer's own, so the test compares against this count
    // instead of expecting zero. A device frame runs between the freeing and the second count.
    const uint32_t live = Device().TextureCount();
    mThumbnails->FreeAll();
    Device().Frame();
    EXPECT_EQ(Device().TextureCount(), live - 1);
    EXPECT_EQ(File("a.png").thumbnail.texture, ThumbnailRecord::kNoTexture);
}

} // namespace
} // namespace KS

namespace KS {
namespace {

TEST_F(ThumbnailTexturesTest, AnImageLoadsAtOnceAtItsOwnSizeOrFitted)
{
    WritePng("wide.png", 300, 100);
    // Passing -1 for both limits keeps the image's own size. With limits of 150 by 150 the width
    // decides: 300 by 100 is halved to 150 by 50.
    const TextureRecord full = mThumbnails->LoadTexture((mFolder / "wide.png").string(), -1, -1);
    ASSERT_NE(full.handle, kNoTexture);
    EXPECT_EQ(full.width, 300);
    EXPECT_EQ(full.height, 100);
    const TextureRecord fitted = mThumbnails->LoadTexture((mFolder / "wide.png").string(), 150, 150);
    EXPECT_EQ(fitted.width, 150);
    EXPECT_EQ(fitted.height, 50);
    EXPECT_EQ(mThumbnails->LoadTexture((mFolder / "missing.png").string(), -1, -1).handle, kNoTexture);
    EXPECT_NE(mThumbnails->LoadTexture(KS_EDITOR_IMAGE_DIR "/shadow.png", -1, -1).handle, kNoTexture);
    Device().Destroy(gfx::TextureHandle{full.handle});
    Device().Destroy(gfx::TextureHandle{fitted.handle});
}

} // namespace
} // namespace KS

namespace KS {
namespace {

// The listing is made while hero.png is a regular file, so what it recorded no longer matches the
// disk at load time. The link's target is a valid PNG, which means a refusal cannot be put down to
// a failed decode. Both the thumbnail request and the direct load must refuse it.
TEST_F(ThumbnailTexturesTest, AnImageSwappedForALinkOutOfTheProjectAfterItsListingGetsNoTexture)
{
    WritePng("hero.png", 16, 16);
    Relist();
    TempFolder elsewhere;
    const std::filesystem::path secret = std::filesystem::path(elsewhere.Path()) / "secret.png";
    const std::vector<uint8_t> rgba(16 * 16 * 4, 0x40);
    std::string error;
    ASSERT_TRUE(PngImageWriter::Write(secret.string(), rgba.data(), 16, 16, error)) << error;
    std::filesystem::remove(mFolder / "hero.png");
    std::filesystem::create_symlink(secret, mFolder / "hero.png");
    mThumbnails->LoadThumbnailAsync(File("hero.png"), 128, 128);
    DecodeThenFrames(2);
    EXPECT_EQ(File("hero.png").thumbnail.texture, ThumbnailRecord::kNoTexture);
    EXPECT_EQ(mThumbnails->LoadFileTexture(File("hero.png"), -1, -1).handle, kNoTexture);
    // This removes the link and not its target, so WritePng then creates a real file under the
    // name. The same listing is kept, which shows that the earlier refusal does not stick to the
    // file's description.
    std::filesystem::remove(mFolder / "hero.png");
    WritePng("hero.png", 16, 16);
    const TextureRecord full = mThumbnails->LoadFileTexture(File("hero.png"), -1, -1);
    ASSERT_NE(full.handle, kNoTexture);
    EXPECT_EQ(full.width, 16);
    Device().Destroy(gfx::TextureHandle{full.handle});
}

} // namespace
} // namespace KS
