/*
 * Looks at ImageAsset from the side of the render context, through its texture methods. Pixels
 * enter by DecodeRawData or SetRawData, PrepareTextureLevels then brings the chain of levels up to
 * date, and MarkTextureUploaded ends the upload. The built-in images are checked as well: they are
 * stored by name in the asset database of a pool.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AssetTestSupport.h"
#include "assets/ImageAsset.h"
#include "core/ObjectTracker.h"
#include "render/BuiltInImages.h"

namespace {

using AssetTest::TestRoot;

using KS::ImageAsset;

class ImageTextureTest : public ::testing::Test {
protected:
    // The path is just the asset's key in the root's database; the tests supply bytes and pixels
    // themselves.
    KS::Handle<ImageAsset> NewImage(const char* path) { return mRoot.Database()->GetOrCreateAsset<ImageAsset>(path); }

    TestRoot mRoot{"", false};
};

// The render context sees a failed read as a stand-in, and undecodable bytes as nothing.
TEST_F(ImageTextureTest, APlaceholderIsShownOnlyForAFailedRead)
{
    KS::Handle<ImageAsset> image = NewImage("a.png");
    KS::ByteBuffer none;
    image->DecodeRawData(none);
    ASSERT_TRUE(image->TextureLoaded());
    EXPECT_TRUE(image->IsTexturePlaceholder());
    EXPECT_TRUE(image->TextureNeedsUpload());

    KS::ByteBuffer junk = KS::ByteBuffer::Allocate(40);
    std::memset(junk.Data(), 0x33, 40);
    // Decoding again on the same image has to remove the placeholder of the first call along with
    // its flag.
    image->DecodeRawData(junk);
    EXPECT_FALSE(image->TextureLoaded());
    EXPECT_FALSE(image->IsTexturePlaceholder());
}

TEST_F(ImageTextureTest, SetRawDataMarksTheImageForUpload)
{
    KS::Handle<ImageAsset> image = NewImage("b.png");
    image->SetRawData(new unsigned char[4 * 2 * 1](), 4, 2, 1);
    EXPECT_TRUE(image->Loaded());
    EXPECT_TRUE(image->NeedsUpload());
    EXPECT_TRUE(image->PixelsChanged());
    EXPECT_TRUE(image->TextureNeedsUpload());

    // The render context's view: one level after the chain is rebuilt.
    EXPECT_EQ(image->PrepareTextureLevels(), 1);
    // Preparing the levels settles only the changed flag. The request for an upload stays until
    // MarkTextureUploaded.
    EXPECT_FALSE(image->PixelsChanged());
    const KS::TextureImage::Level level = image->GetTextureLevel(0);
    EXPECT_EQ(level.width, 4);
    EXPECT_EQ(level.height, 2);
    EXPECT_EQ(level.channels, 1);
    // Asking for a level past the end of the chain gives a level with null pixels.
    EXPECT_EQ(image->GetTextureLevel(1).pixels, nullptr);
    image->MarkTextureUploaded();
    EXPECT_FALSE(image->TextureNeedsUpload());

    // Borrowed bytes of its own when not exporting.
    KS::ByteBuffer raw = image->GetRawData(false);
    EXPECT_EQ(raw.Size(), 8u);
    EXPECT_FALSE(raw.Owned());

    // The pixels that raw borrows are given up here, so raw must not be read after this call.
    image->Discard();
    EXPECT_FALSE(image->Loaded());
    EXPECT_EQ(image->GetImage(0).width, 4);  // the size stays
}

TEST_F(ImageTextureTest, BuiltInImagesAreMadeOnceAndKeepTheirPixels)
{
    KS::Handle<KS::Object> white =
        ImageAsset::FindOrCreateBuiltIn(mRoot.Pool(), "White", KS::BuiltInImages::MakeWhite());
    ASSERT_TRUE(white.Valid());
    KS::Handle<ImageAsset> stored = mRoot.Database()->GetAsset<ImageAsset>("White");
    ASSERT_TRUE(stored.Equal(white));
    const unsigned char* pixels = stored->GetImage(0).pixels;
    EXPECT_EQ(stored->GetImage(0).width, 8);

    // The name decides: a different picture passed under a known name is ignored. The unchanged
    // pixel pointer shows that the stored image was not even refilled with equal data.
    KS::Handle<KS::Object> again =
        ImageAsset::FindOrCreateBuiltIn(mRoot.Pool(), "White", KS::BuiltInImages::MakeSoftDot());
    EXPECT_TRUE(again.Equal(white));
    EXPECT_EQ(stored->GetImage(0).pixels, pixels);
    EXPECT_EQ(stored->GetImage(0).width, 8);

    // A pool without a database has none.
    EXPECT_FALSE(ImageAsset::FindOrCreateBuiltIn(KS::ObjectTracker::GetInstance()->CreatePool(), "White",
                                                 KS::BuiltInImages::MakeWhite())
                     .Valid());
}

} // namespace
