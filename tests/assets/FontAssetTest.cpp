#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "AssetTestSupport.h"
#include "assets/FontAsset.h"
#include "assets/ImageAsset.h"

namespace {

using AssetTest::ReadFile;
using AssetTest::TestRoot;

using KS::FontAsset;
using KS::ImageAsset;
using KS::Vector2;

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string FontBytes()
{
    return ReadFile(kFontFile);
}

KS::ByteBuffer Bytes(const std::string& content)
{
    KS::ByteBuffer buffer = KS::ByteBuffer::Allocate(content.size());
    if (!content.empty()) {
        std::memcpy(buffer.Data(), content.data(), content.size());
    }
    return buffer;
}

uint32_t U32(const std::string& bytes, size_t at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

int16_t S16(const std::string& bytes, size_t at)
{
    return int16_t((uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]));
}

// The horizontal header's ascender, descender and line gap, read straight from the file.
void HorizontalHeader(const std::string& bytes, int& ascent, int& descent, int& lineGap)
{
    const size_t tables = size_t((uint8_t(bytes[4]) << 8) | uint8_t(bytes[5]));
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + i * 16;
        if (bytes.compare(record, 4, "hhea") == 0) {
            const size_t table = U32(bytes, record + 8);
            ascent = S16(bytes, table + 4);
            descent = S16(bytes, table + 6);
            lineGap = S16(bytes, table + 8);
            return;
        }
    }
    FAIL() << "no hhea table";
}

std::vector<int32_t> Printable()
{
    std::vector<int32_t> codePoints;
    for (int32_t c = 32; c < 127; ++c) {
        codePoints.push_back(c);
    }
    return codePoints;
}

class FontAssetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mBytes = FontBytes();
        ASSERT_FALSE(mBytes.empty()) << "fonts-dejavu-core provides " << kFontFile;
        mFont = mRoot.Database()->GetOrCreateAsset<FontAsset>("Fonts/DejaVuSans.ttf");
        ASSERT_TRUE(mFont.Valid());
        KS::ByteBuffer bytes = Bytes(mBytes);
        mFont->DecodeRawData(bytes);
        ASSERT_TRUE(mFont->Loaded());
    }

    KS::Handle<ImageAsset> Atlas(int32_t size) { return mFont->GetTextureForCharacter(size, 'A'); }

    TestRoot mRoot{"", false};
    std::string mBytes;
    KS::Handle<FontAsset> mFont;
};

TEST_F(FontAssetTest, AtlasSideGrowsWithTheSquareRootOfTheCodePoints)
{
    struct Case {
        int32_t size;
        int32_t codePoints;
        int32_t side;
    };
    const Case cases[] = {{24, 95, 512}, {8, 4, 32}, {16, 16, 128}, {7, 1, 32}, {9, 4, 64}};
    for (const Case& test : cases) {
        std::vector<int32_t> codePoints = Printable();
        codePoints.resize(size_t(test.codePoints));
        EXPECT_FALSE(mFont->HasTextureForSize(test.size));
        mFont->RenderCharacters(test.size, codePoints);
        ASSERT_TRUE(mFont->HasTextureForSize(test.size)) << test.size;
        const ImageAsset::Image atlas = Atlas(test.size)->GetImage(0);
        EXPECT_EQ(atlas.width, test.side) << test.size << " " << test.codePoints;
        EXPECT_EQ(atlas.height, test.side) << test.size << " " << test.codePoints;
        EXPECT_EQ(atlas.channels, 1);
    }
    // The atlas is an image asset of the font's database, named after it.
    EXPECT_TRUE(mRoot.Database()->GetAsset<ImageAsset>("Fonts/DejaVuSans.ttf_24").Equal(Atlas(24)));
    // Huge sizes are bounded instead of asking for gigabytes.
    EXPECT_EQ(FontAsset::AtlasSide(100000, 95), FontAsset::kMaxAtlasSide);
    EXPECT_EQ(FontAsset::AtlasSide(2000000000, 2000000000), FontAsset::kMaxAtlasSide);
}

TEST_F(FontAssetTest, RepackingASizeKeepsItsAtlas)
{
    std::vector<int32_t> few{'A', 'B', 'C', 'D'};
    mFont->RenderCharacters(16, few);
    KS::Handle<ImageAsset> atlas = Atlas(16);
    ASSERT_EQ(atlas->GetImage(0).width, 64);
    atlas->MarkAsUploaded();
    atlas->UpdateMipMaps(false);

    std::vector<int32_t> many = Printable();
    mFont->RenderCharacters(16, many);
    EXPECT_TRUE(Atlas(16).Equal(atlas));
    EXPECT_EQ(atlas->GetImage(0).width, 64);  // not enlarged for the longer list
    // The pixels were redrawn: the render context sends them again.
    EXPECT_TRUE(atlas->NeedsUpload());
    EXPECT_TRUE(atlas->PixelsChanged());
    // Glyphs were drawn into it.
    const ImageAsset::Image image = atlas->GetImage(0);
    size_t covered = 0;
    for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i) {
        covered += image.pixels[i] != 0;
    }
    EXPECT_GT(covered, 0u);
}

TEST_F(FontAssetTest, QuadsComeFromTheAtlas)
{
    std::vector<int32_t> codePoints{'A', 'g', '.'};
    mFont->RenderCharacters(24, codePoints);
    float u0 = -1, v0 = -1, u1 = -1, v1 = -1;
    Vector2 corner0;
    Vector2 corner1;
    mFont->GetQuadForCharacter(24, 1.0f, 'g', u0, v0, u1, v1, corner0, corner1, {100, 50});
    EXPECT_GE(u0, 0.0f);
    EXPECT_LT(u0, u1);
    EXPECT_LT(v0, v1);
    EXPECT_LE(u1, 1.0f);
    EXPECT_LE(v1, 1.0f);
    // "g" reaches below the baseline: y up, so its bottom is under the pen.
    EXPECT_LT(corner0.y, 50.0f);
    EXPECT_GT(corner1.y, corner0.y);
    EXPECT_GT(corner1.x, corner0.x);
    // The glyph's height in the atlas is its height on screen, at twice the
    // resolution (two-by-two oversampling).
    EXPECT_NEAR((v1 - v0) * float(Atlas(24)->GetImage(0).height), (corner1.y - corner0.y) * 2.0f, 2.0f);

    // The baseline scale moves the glyph, not its height.
    Vector2 scaled0;
    Vector2 scaled1;
    mFont->GetQuadForCharacter(24, 2.0f, 'g', u0, v0, u1, v1, scaled0, scaled1, {100, 50});
    EXPECT_FLOAT_EQ(scaled1.y - scaled0.y, corner1.y - corner0.y);
    EXPECT_FLOAT_EQ(scaled0.y - 50.0f, 2.0f * (corner0.y - 50.0f));

    // A code point that was not rendered draws as the first one ("A").
    float a[4];
    float z[4];
    Vector2 unused0;
    Vector2 unused1;
    mFont->GetQuadForCharacter(24, 1.0f, 'A', a[0], a[1], a[2], a[3], unused0, unused1, {0, 0});
    mFont->GetQuadForCharacter(24, 1.0f, 'Z', z[0], z[1], z[2], z[3], unused0, unused1, {0, 0});
    EXPECT_EQ(std::vector<float>(a, a + 4), std::vector<float>(z, z + 4));

    // A size without an atlas writes nothing.
    float untouched = 7.0f;
    Vector2 still{3, 3};
    mFont->GetQuadForCharacter(30, 1.0f, 'A', untouched, untouched, untouched, untouched, still, still, {0, 0});
    EXPECT_EQ(untouched, 7.0f);
    EXPECT_EQ(still, (Vector2{3, 3}));
}

TEST_F(FontAssetTest, AdvancesKernAndStopAtLineFeeds)
{
    EXPECT_EQ(mFont->GetAdvanceForCharacter(24, 10, 'A'), 0.0f);
    const float plain = mFont->GetAdvanceForCharacter(24, 'A', 'B');
    const float kerned = mFont->GetAdvanceForCharacter(24, 'A', 'V');
    EXPECT_GT(plain, 10.0f);
    EXPECT_LT(kerned, plain);  // "AV" pulls together
    EXPECT_NEAR(mFont->GetAdvanceForCharacter(48, 'A', 'B'), 2.0f * plain, 1e-3f);
}

TEST_F(FontAssetTest, MetricsScaleByAscentMinusDescent)
{
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    HorizontalHeader(mBytes, ascent, descent, lineGap);
    ASSERT_GT(ascent - descent, 0);
    const float scale = 24.0f / float(ascent - descent);
    EXPECT_NEAR(mFont->GetLineGap(24), float(ascent - descent + lineGap) * scale, 1e-3f);
    // The capital M is about three quarters of the pixel size high.
    EXPECT_GT(mFont->GetEmHeight(24), 24.0f * 0.5f);
    EXPECT_LT(mFont->GetEmHeight(24), 24.0f * 0.8f);
    EXPECT_GT(mFont->GetEmWidth(24), 24.0f * 0.5f);
    EXPECT_NEAR(mFont->GetEmWidth(48), 2.0f * mFont->GetEmWidth(24), 1e-3f);
}

TEST_F(FontAssetTest, DiscardedFontsMeasureNothing)
{
    std::vector<int32_t> codePoints{'A'};
    mFont->RenderCharacters(24, codePoints);
    KS::Handle<ImageAsset> atlas = Atlas(24);
    mFont->Discard();
    EXPECT_FALSE(mFont->Loaded());
    EXPECT_FALSE(mFont->HasTextureForSize(24));
    EXPECT_EQ(mFont->GetLineGap(24), 0.0f);
    EXPECT_EQ(mFont->GetEmHeight(24), 0.0f);
    EXPECT_EQ(mFont->GetEmWidth(24), 0.0f);
    EXPECT_EQ(mFont->GetAdvanceForCharacter(24, 'A', 'V'), 0.0f);
    // The atlas image stays registered, without its pixels.
    EXPECT_TRUE(mRoot.Database()->GetAsset<ImageAsset>("Fonts/DejaVuSans.ttf_24").Equal(atlas));
    EXPECT_FALSE(atlas->Loaded());
    mFont->RenderCharacters(24, codePoints);
    EXPECT_FALSE(mFont->HasTextureForSize(24));

    // Loading again brings the same atlas image back with fresh pixels.
    KS::ByteBuffer bytes = Bytes(mBytes);
    mFont->DecodeRawData(bytes);
    mFont->RenderCharacters(24, codePoints);
    EXPECT_TRUE(Atlas(24).Equal(atlas));
    EXPECT_TRUE(atlas->Loaded());
}

// A damaged or empty file is a failed load that names the font in one line;
// the font measures and draws nothing.
TEST_F(FontAssetTest, DamagedFilesAreFailedLoadsThatSaySo)
{
    std::string pastTheEnd = mBytes.substr(0, 4096);  // the directory fits, its tables do not
    std::string directory = mBytes.substr(0, 12);     // no room for the table records
    std::string noise(5000, '\x7f');
    std::string none;
    for (const std::string* damaged : {&pastTheEnd, &directory, &noise, &none}) {
        AssetTest::LogCapture log;
        KS::ByteBuffer bytes = Bytes(*damaged);
        mFont->DecodeRawData(bytes);
        EXPECT_FALSE(mFont->Loaded());
        EXPECT_TRUE(mFont->IsLoadFailed());
        EXPECT_EQ(mFont->GetLineGap(24), 0.0f);
        EXPECT_EQ(mFont->GetAdvanceForCharacter(24, 'A', 'V'), 0.0f);
        std::vector<int32_t> codePoints = Printable();
        mFont->RenderCharacters(24, codePoints);
        EXPECT_FALSE(mFont->HasTextureForSize(24));
        EXPECT_EQ(log.Count("Font Fonts/DejaVuSans.ttf did not load"), 1) << damaged->size() << " bytes";
    }
    // Good bytes again load again.
    KS::ByteBuffer bytes = Bytes(mBytes);
    mFont->DecodeRawData(bytes);
    EXPECT_TRUE(mFont->Loaded());
    EXPECT_FALSE(mFont->IsLoadFailed());
}

TEST_F(FontAssetTest, BadRequestsDrawNothing)
{
    std::vector<int32_t> none;
    mFont->RenderCharacters(24, none);
    EXPECT_FALSE(mFont->HasTextureForSize(24));
    std::vector<int32_t> some{'A'};
    mFont->RenderCharacters(0, some);
    mFont->RenderCharacters(-5, some);
    EXPECT_FALSE(mFont->HasTextureForSize(0));
    EXPECT_FALSE(mFont->HasTextureForSize(-5));

    // An image under the atlas name with the wrong kind of pixels is replaced, not written over.
    KS::Handle<ImageAsset> taken = mRoot.Database()->GetOrCreateAsset<ImageAsset>("Fonts/DejaVuSans.ttf_12");
    taken->SetRawData(new unsigned char[8 * 8 * 4](), 8, 8, 4);
    mFont->RenderCharacters(12, some);
    EXPECT_TRUE(Atlas(12).Equal(taken));
    EXPECT_EQ(taken->GetImage(0).channels, 1);
    EXPECT_EQ(taken->GetImage(0).width, 32);
}

TEST_F(FontAssetTest, TheAssetKeepsItsBytes)
{
    KS::ByteBuffer raw = mFont->GetRawData(true);
    EXPECT_FALSE(raw.Owned());
    ASSERT_EQ(raw.Size(), mBytes.size());
    EXPECT_EQ(std::memcmp(raw.Data(), mBytes.data(), mBytes.size()), 0);
    // Fonts are made by their file type.
    KS::Handle<KS::Asset> byType = KS::GetOrCreateAssetByType("Fonts/Other.ttf", KS::FileType::FONT, mRoot.Pool());
    EXPECT_NE(dynamic_cast<FontAsset*>(byType.Get()), nullptr);
}

// Fonts that once crashed the loader or read outside their bytes while text
// was drawn: each loads, measures and draws at a few sizes (or, a failed
// load, measures nothing), watched by the sanitizers.
TEST_F(FontAssetTest, HostileFontsLoadAndDrawWithoutFindings)
{
    const char* const files[] = {
        "font-bad-sfnt-version-minimal.ttf",       "font-InitFont-offset-minus1-SEGV.raw",
        "font-heap-overflow-GetGlyphShapeTT.raw",  "font-heap-overflow-GetGlyphBox-prod-assert.raw",
        "font-segv-GetGlyphHMetrics.raw",          "font-segv-FindGlyphIndex.raw",
        "font-segv-rectpack-null-node.raw",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string content = ReadFile(std::string(KS_FUZZ_REGRESSIONS_DIR "/font/regressions/") + name);
        ASSERT_FALSE(content.empty());
        KS::ByteBuffer bytes = Bytes(content);
        mFont->DecodeRawData(bytes);
        EXPECT_NE(mFont->Loaded(), mFont->IsLoadFailed()) << "loaded, or a failed load";
        std::vector<int32_t> codePoints = Printable();
        codePoints.push_back(0x10FFFF);
        codePoints.push_back(-1);
        for (int32_t size : {1, 8, 24, 200}) {
            mFont->RenderCharacters(size, codePoints);
            EXPECT_GE(mFont->GetLineGap(size), 0.0f);
            mFont->GetEmHeight(size);
            mFont->GetAdvanceForCharacter(size, 'A', 'V');
            float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
            Vector2 corner0;
            Vector2 corner1;
            mFont->GetQuadForCharacter(size, 1.0f, 'g', u0, v0, u1, v1, corner0, corner1, {0, 0});
            EXPECT_LE(u1, 1.0f);
            EXPECT_LE(v1, 1.0f);
        }
    }
    // The first one is a valid font but for its version tag, which makes it no font at all.
    KS::ByteBuffer bytes = Bytes(ReadFile(KS_FUZZ_REGRESSIONS_DIR "/font/regressions/font-bad-sfnt-version-minimal.ttf"));
    mFont->DecodeRawData(bytes);
    EXPECT_EQ(mFont->GetLineGap(24), 0.0f);
}

// Glyphs too large for any atlas, and huge lists of code points, are refused
// before anything is drawn.
TEST_F(FontAssetTest, HugeSizesDrawNothingThatDoesNotFit)
{
    std::vector<int32_t> codePoints{'M', 'W'};
    mFont->RenderCharacters(100000, codePoints);
    ASSERT_TRUE(mFont->HasTextureForSize(100000));
    float u0 = -1, v0 = -1, u1 = -1, v1 = -1;
    Vector2 corner0;
    Vector2 corner1;
    mFont->GetQuadForCharacter(100000, 1.0f, 'M', u0, v0, u1, v1, corner0, corner1, {0, 0});
    EXPECT_EQ(u0, u1) << "an empty rectangle";
    EXPECT_EQ(Atlas(100000)->GetImage(0).width, FontAsset::kMaxAtlasSide);
}

} // namespace
