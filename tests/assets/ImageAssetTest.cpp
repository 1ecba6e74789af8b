/*
 * Feeds file bytes and raw pixels to ImageAsset and checks the size, pixels and flags that come
 * out. The fixture holds a scratch root and its pool, in which the images are made. MakeImage
 * turns 32-bit words into pixel bytes and Words turns them back, so tests can compare plain word
 * lists with red in the lowest byte and alpha in the highest. Encoders are checked by decoding
 * their output again and allowing a difference per channel. The mask fill is also compared, on
 * random images, with MaskByDefinition, a slow second implementation kept in this file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <webp/decode.h>

#include "KSBuildPaths.h"
#include "assets/AssetTestSupport.h"
#include "core/ScratchRoot.h"
#include "assets/ImageAsset.h"
#include "assets/PixelComparison.h"
#include "core/ByteOrder.h"

namespace {

using KS::ImageAsset;

// GoogleTest builds a new fixture for each test, so no image, flag or pool carries over from one
// test to the next.
class ImageAssetTest : public ::testing::Test {
protected:
    KS::Handle<ImageAsset> Make() const { return AssetTest::Create<ImageAsset>(mPool); }

    // A new image holding a copy of the RGBA words.
    KS::Handle<ImageAsset> MakeImage(int32_t width, int32_t height, const std::vector<uint32_t>& words) const
    {
        KS::Handle<ImageAsset> image = Make();
        // Nothing here deletes the array: it goes to the image with SetRawData, as do the inline
        // new[] arrays in the tests below. It therefore has to come from new[] and must not be
        // freed or reused afterwards.
        uint8_t* pixels = new uint8_t[words.size() * 4];
        for (size_t i = 0; i < words.size(); ++i) {
            // Storing byte by byte fixes the layout on any host: 0xFF0000FF becomes the bytes FF
            // 00 00 FF, an opaque red pixel in RGBA order.
            KS::StoreLittleEndian32(pixels + i * 4, words[i]);
        }
        image->SetRawData(pixels, width, height, 4);
        return image;
    }
    static std::vector<uint32_t> Words(const ImageAsset& image)
    {
        const ImageAsset::Image& level = image.GetImage();
        // Four bytes are read for each pixel whatever the image's channel count, so call this only
        // on loaded images with four channels. One- to three-channel images must go through
        // AddAlphaChannel first.
        std::vector<uint32_t> words(size_t(level.width) * size_t(level.height));
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = KS::LoadLittleEndian32(level.pixels + i * 4);
        }
        return words;
    }
    static KS::ByteBuffer Copy(const KS::ByteBuffer& bytes)
    {
        KS::ByteBuffer copy = KS::ByteBuffer::Allocate(bytes.Size());
        std::memcpy(copy.Data(), bytes.Data(), bytes.Size());
        return copy;
    }
    // A gradient that every codec keeps close.
    static std::vector<uint32_t> Gradient(int32_t width, int32_t height)
    {
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // Red grows with x and green with y while blue stays at 0x40 and alpha at 0xFF.
                // For a width of 24 the last column has red 23 * 255 / 24 = 244, so neighbouring
                // pixels differ by about 10 and a lossy codec sees no hard edges.
                words.push_back(0xFF000000u | uint32_t(x * 255 / width) | (uint32_t(y * 255 / height) << 8) | 0x400000u);
            }
        }
        return words;
    }

    // Declared before mPool, whose initializer calls it. Members are initialized in declaration
    // order, so swapping the two would read the root before it exists.
    ScratchRoot mScratch{false};
    int32_t mPool = mScratch.Pool();
};

// A buffer without any data stands for a read that failed. The image then counts as loaded and as
// failed at once, and shows 8 x 8 = 64 opaque magenta pixels (0xFF alpha, 0xFF blue, 0 green, 0xFF
// red) that still have to be uploaded.
TEST_F(ImageAssetTest, NoBytesGiveTheMagentaPlaceholder)
{
    KS::Handle<ImageAsset> image = Make();
    KS::ByteBuffer none;
    image->DecodeRawData(none);
    EXPECT_TRUE(image->Loaded());
    EXPECT_TRUE(image->IsLoadFailed());
    EXPECT_TRUE(image->NeedsUpload());
    EXPECT_EQ(image->GetWidth(), 8);
    EXPECT_EQ(image->GetHeight(), 8);
    EXPECT_EQ(Words(*image), std::vector<uint32_t>(64, 0xFFFF00FFu));
}

// The counterpart of the placeholder test: here bytes did arrive but no decoder accepts them, so
// the image is neither loaded nor marked as a failed read.
TEST_F(ImageAssetTest, UndecodableBytesLeaveNoPixels)
{
    // "RIFF" and "WEBP" in 12 bytes are not yet a WebP file; nor is text an image.
    for (const std::string& file : {std::string("RIFF\x04\0\0\0WEBP", 12), std::string("not an image"),
                                    std::string()}) {
        KS::Handle<ImageAsset> image = Make();
        // The extra byte gives even the file of length zero a real allocation. Adopt then takes
        // over the released memory with the true length, so an empty file that was read differs
        // from a default-constructed buffer, which gives the placeholder.
        KS::ByteBuffer bytes = KS::ByteBuffer::Allocate(file.size() + 1);
        std::memcpy(bytes.Data(), file.data(), file.size());
        KS::ByteBuffer exact = KS::ByteBuffer::Adopt(bytes.Release(), file.size());
        image->DecodeRawData(exact);
        EXPECT_FALSE(image->Loaded()) << file.size();
        EXPECT_FALSE(image->IsLoadFailed()) << file.size();
    }
}

// The decoder is chosen by the bytes, not the name. Formats with a writer
// here are written by it; the GIF is written by hand: 2 x 1 pixels of a
// two-colour table, red and a transparent green.
TEST_F(ImageAssetTest, EachFormatHasItsDecoderAndOthersAreRefused)
{
    const uint32_t pixels[2] = {0xFF0000FFu, 0xFF00FF00u};
    // The stb writers hand their output to the callback, with the vector as its context. The
    // result is a std::string with an explicit length, so zero bytes inside the file survive.
    auto written = [&](int (*writer)(stbi_write_func*, void*, int, int, int, const void*)) {
        std::vector<uint8_t> out;
        writer(&KS::WriteImageToBuffer, &out, 2, 1, 4, pixels);
        return std::string(out.begin(), out.end());
    };
    // The length of 43 is spelled out because the literal contains zero bytes and would otherwise
    // end at the first one. Change the bytes and the length together.
    const std::string gif("GIF89a\x02\0\x01\0\x80\0\0" "\xFF\0\0\0\xFF\0"
                          "\x21\xF9\x04\x01\0\0\x01\0" "\x2C\0\0\0\0\x02\0\x01\0\0"
                          "\x02\x02\x44\x0A\0\x3B", 43);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> words;  // empty: refused
    };
    // The transparent GIF pixel must come out as 0x00000000, without the green of its table entry.
    // The cut GIF keeps 30 of 43 bytes and so ends inside the image descriptor that starts at byte
    // 27. The PNM and HDR entries are complete little files, refused for their format; the PNG and
    // JPEG entries have the right first bytes and nothing after them.
    const Case cases[] = {
        {"bmp", written(&stbi_write_bmp_to_func), {0xFF0000FFu, 0xFF00FF00u}},
        {"tga", written(&stbi_write_tga_to_func), {0xFF0000FFu, 0xFF00FF00u}},
        {"gif", gif, {0xFF0000FFu, 0x00000000u}},
        {"gif cut short", gif.substr(0, 30), {}},
        {"pnm", std::string("P6\n2 1\n255\n\xFF\0\0\0\xFF\0", 17), {}},
        {"hdr", std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80"), {}},
        {"png signature only", std::string("\x89PNG\r\n\x1a\n", 8), {}},
        {"jpeg marker only", std::string("\xFF\xD8\xFF\xE0", 4), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to exist before the decode to see its message. It is made anew for each
        // case, so the count of one below belongs to this file alone.
        AssetTest::LogCapture log;
        KS::Handle<ImageAsset> image = Make();
        KS::ByteBuffer bytes = KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        image->DecodeRawData(bytes);
        if (c.words.empty()) {
            EXPECT_FALSE(image->Loaded());
            EXPECT_EQ(log.Count("not loaded"), 1);
            continue;
        }
        // Fatal on purpose: Words reads through the pixel pointer, which an image that failed to
        // load does not have.
        ASSERT_TRUE(image->Loaded());
        EXPECT_EQ(Words(*image), c.words);
    }
}

// Files that once wrote or read outside their buffers in the decoder: a JPEG
// whose Huffman code counts sum past 256 and a 16-bit PNM. Both are refused.
TEST_F(ImageAssetTest, HostileFilesAreRefusedWithOneLine)
{
    for (const char* name : {"image-jpeg-huffman-size-overflow.raw", "image-pnm16-heap-overflow-read.raw"}) {
        SCOPED_TRACE(name);
        const std::string content = AssetTest::ReadFile(std::string(KS_FUZZ_REGRESSIONS_DIR "/image/regressions/") + name);
        // An empty read would also end in an image that shows nothing of the decoder, so the test
        // stops here unless it has real content to decode.
        ASSERT_FALSE(content.empty());
        AssetTest::LogCapture log;
        KS::Handle<ImageAsset> image = Make();
        KS::ByteBuffer bytes = KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(content.data()), content.size());
        image->DecodeRawData(bytes);
        EXPECT_FALSE(image->Loaded());
        EXPECT_EQ(log.Count("not loaded"), 1);
    }
}

// Sizes beyond the bound are refused from the header, before any pixel is
// allocated: a PNG claiming 40000 x 1 pixels and a GIF of a 65535 x 65535 screen.
TEST_F(ImageAssetTest, HugeSizesAreRefusedBeforeDecoding)
{
    KS::Handle<ImageAsset> wide = MakeImage(2, 1, {0xFF0000FFu, 0xFF00FF00u});
    KS::ByteBuffer png = wide->CompressPNG();
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type. The width is thus at bytes 16 to 19 and the height at 20 to 23, and the file must be
    // longer than 24 bytes for the patch below to stay inside it.
    ASSERT_GT(png.Size(), 24u);
    const uint8_t width[4] = {0, 0, 0x9C, 0x40};  // 40000, big-endian; the header's checksum is now wrong as well
    std::memcpy(png.Data() + 16, width, 4);
    // Only the logical screen is huge, its four size bytes all being 0xFF; the image descriptor
    // further on still says 2 x 1.
    const std::string gif("GIF89a\xFF\xFF\xFF\xFF\x80\0\0" "\xFF\0\0\0\xFF\0"
                          "\x2C\0\0\0\0\x02\0\x01\0\0" "\x02\x02\x44\x0A\0\x3B", 35);
    KS::ByteBuffer gifBytes = KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(gif.data()), gif.size());
    for (KS::ByteBuffer* bytes : {&png, &gifBytes}) {
        KS::Handle<ImageAsset> image = Make();
        int32_t peekedWidth = 0, peekedHeight = 0;
        // PeekSize applies the size bound itself, so a caller that only wants the dimensions is
        // refused in the same way as DecodeRawData.
        EXPECT_FALSE(KS::ImageDecoder::PeekSize(bytes->Data(), bytes->Size(), &peekedWidth, &peekedHeight));
        image->DecodeRawData(*bytes);
        EXPECT_FALSE(image->Loaded());
    }
}

// Each encoder's output goes back through PeekSize and DecodeRawData and is then compared with the
// source. PNG has to be exact; the other entries may differ by their listed amount in any channel,
// alpha included.
TEST_F(ImageAssetTest, EncodingsDecodeBack)
{
    const int32_t width = 24;
    const int32_t height = 16;
    const std::vector<uint32_t> source = Gradient(width, height);
    KS::Handle<ImageAsset> original = MakeImage(width, height, source);
    struct Format {
        const char* name;
        KS::ByteBuffer encoded;
        int maxDifference;  // per channel
    };
    Format formats[] = {
        {"png", original->CompressPNG(), 0},
        {"jpeg", original->CompressJPEG(95), 12},
        {"webp", original->CompressWEBP(90), 12},
        {"export", original->GetRawData(true), 16},
    };
    // BMP only has its size peeked here. Its pixels are already compared in
    // EachFormatHasItsDecoderAndOthersAreRefused, which uses the same two words.
    const uint32_t bmpPixels[2] = {0xFF0000FFu, 0xFF00FF00u};
    std::vector<uint8_t> bmp;
    stbi_write_bmp_to_func(&KS::WriteImageToBuffer, &bmp, 2, 1, 4, bmpPixels);
    int32_t peekedWidth = 0, peekedHeight = 0;
    ASSERT_TRUE(KS::ImageDecoder::PeekSize(bmp.data(), bmp.size(), &peekedWidth, &peekedHeight));
    EXPECT_EQ(peekedWidth, 2);
    EXPECT_EQ(peekedHeight, 1);
    for (Format& format : formats) {
        ASSERT_FALSE(format.encoded.Empty()) << format.name;
        // Encoded bytes are new memory that belongs to the buffer, unlike the borrowed view that
        // GetRawData(false) returns.
        ASSERT_TRUE(format.encoded.Owned()) << format.name;
        // The header alone tells the size the decode gives, from the file's first bytes.
        peekedWidth = peekedHeight = 0;
        ASSERT_TRUE(KS::ImageDecoder::PeekSize(format.encoded.Data(), std::min<size_t>(format.encoded.Size(), 1024),
                                               &peekedWidth, &peekedHeight))
            << format.name;
        EXPECT_EQ(peekedWidth, width) << format.name;
        EXPECT_EQ(peekedHeight, height) << format.name;
        KS::Handle<ImageAsset> decoded = Make();
        decoded->DecodeRawData(format.encoded);
        ASSERT_TRUE(decoded->Loaded()) << format.name;
        ASSERT_EQ(decoded->GetWidth(), width) << format.name;
        ASSERT_EQ(decoded->GetHeight(), height) << format.name;
        EXPECT_EQ(decoded->GetImage().channels, 4);
        const std::vector<uint32_t> words = Words(*decoded);
        int worst = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                // Both channel values become int before the subtraction. As unsigned numbers 3 - 5
                // would wrap to a huge value instead of giving a distance of 2.
                worst = std::max(worst, std::abs(int((words[i] >> shift) & 0xFF) - int((source[i] >> shift) & 0xFF)));
            }
        }
        EXPECT_LE(worst, format.maxDifference) << format.name;
    }
}

// Each level halves both sides, rounding down, and in these cases the chain ends before a side
// would fall below 3. So 100 x 40 goes down to 12 x 5, since the next level would be 6 x 2, and 5
// x 100 gets no smaller level at all.
TEST_F(ImageAssetTest, SmoothScalingBuildsAHalvingChain)
{
    struct Case {
        int32_t width;
        int32_t height;
        std::vector<std::pair<int32_t, int32_t>> levels;
    };
    const Case cases[] = {
        {100, 40, {{50, 20}, {25, 10}, {12, 5}}},
        {5, 100, {}},
        {12, 12, {{6, 6}, {3, 3}}},
        {6, 6, {{3, 3}}},
    };
    for (const Case& c : cases) {
        KS::Handle<ImageAsset> source = MakeImage(c.width, c.height, Gradient(c.width, c.height));
        KS::ByteBuffer png = source->CompressPNG();
        KS::Handle<ImageAsset> image = Make();
        // Has to come before the decode, which builds the chain itself. That is also why
        // PixelsChanged is false at the end without a call of UpdateMipMaps.
        image->SetSmoothScaling(true);
        image->DecodeRawData(png);
        // Fatal, because the loop below asks for each of these levels by index.
        ASSERT_EQ(image->GetLevelCount(), c.levels.size() + 1) << c.width << "x" << c.height;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(image->GetImage(i + 1).width, c.levels[i].first);
            EXPECT_EQ(image->GetImage(i + 1).height, c.levels[i].second);
            EXPECT_NE(image->GetImage(i + 1).pixels, nullptr);
        }
        EXPECT_FALSE(image->PixelsChanged());
    }
}

// UpdateMipMaps(false) works only while the changed flag is set, and it clears the flag;
// UpdateMipMaps(true) works in any case. The 16 x 16 image gives the three levels 16, 8 and 4.
// Turning smooth scaling off does not count as a change, so the old chain stays until the forced
// call reduces it to level zero.
TEST_F(ImageAssetTest, MipChainIsRebuiltOnlyWhenLevelZeroChanged)
{
    KS::Handle<ImageAsset> image = MakeImage(16, 16, Gradient(16, 16));
    image->SetSmoothScaling(true);
    EXPECT_TRUE(image->PixelsChanged());
    image->UpdateMipMaps(false);
    EXPECT_EQ(image->GetLevelCount(), 3u);
    image->SetSmoothScaling(false);
    image->UpdateMipMaps(false);
    EXPECT_EQ(image->GetLevelCount(), 3u) << "nothing changed since";
    image->UpdateMipMaps(true);
    EXPECT_EQ(image->GetLevelCount(), 1u);
}

TEST_F(ImageAssetTest, DilationColoursOnlyTransparentPixels)
{
    // With alpha 0 everywhere there is no pixel to take a colour from, so even the hidden colour
    // 0x123456 has to stay.
    KS::Handle<ImageAsset> empty = MakeImage(3, 2, std::vector<uint32_t>(6, 0x00123456u));
    empty->DilateAlpha();
    EXPECT_EQ(Words(*empty), std::vector<uint32_t>(6, 0x00123456u));

    // Five columns by four rows, indexed as y * 5 + x. Colour spreads from the pixels whose alpha
    // is not zero: red at (3, 2) and black at (0, 0).
    std::vector<uint32_t> field(5 * 4, 0x00000000u);
    field[2 * 5 + 3] = 0xFF0000FFu;  // opaque red at (3, 2)
    field[0] = 0x10000000u;          // a faint black pixel is filled too
    KS::Handle<ImageAsset> image = MakeImage(5, 4, field);
    image->DilateAlpha();
    const std::vector<uint32_t> words = Words(*image);
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i] >> 24, field[i] >> 24) << "alpha kept at " << i;
    }
    EXPECT_EQ(words[3 * 5 + 4] & 0xFFFFFF, 0x0000FFu) << "nearest to the red pixel";
    EXPECT_EQ(words[0 * 5 + 1] & 0xFFFFFF, 0x000000u) << "nearest to the black pixel";
    // Pixel (1, 3) is 2 + 1 = 3 steps from red and 1 + 3 = 4 from black, counting horizontal and
    // vertical steps, so red wins.
    EXPECT_EQ(words[3 * 5 + 1] & 0xFFFFFF, 0x0000FFu) << "three steps from red, four from black";
}

// The longer side is brought down to the limit and the other keeps the proportion: 1000 * 2048 /
// 4000 = 512. A limit of 0 means no limit. Scaling happens on the way to the encoder, so the
// asset's own pixels are left alone.
TEST_F(ImageAssetTest, ExportDownsizesToTheLimit)
{
    KS::Handle<ImageAsset> image = MakeImage(4000, 1000, std::vector<uint32_t>(4000 * 1000, 0xFF204080u));
    KS::ByteBuffer webp = image->EncodeForExport(2048);
    int width = 0;
    int height = 0;
    // WebPGetInfo returns 0 when the bytes have no valid WebP header, so this checks the format as
    // well as filling in the size.
    ASSERT_NE(WebPGetInfo(webp.Data(), webp.Size(), &width, &height), 0);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 512);
    EXPECT_EQ(image->GetWidth(), 4000) << "the image itself keeps its size";

    KS::ByteBuffer full = image->EncodeForExport(0);
    ASSERT_NE(WebPGetInfo(full.Data(), full.Size(), &width, &height), 0);
    EXPECT_EQ(width, 4000);

    KS::Handle<ImageAsset> grey = Make();
    grey->SetRawData(new uint8_t[6]{0, 50, 100, 150, 200, 250}, 3, 2, 1);
    KS::ByteBuffer png = grey->GetRawData(true);
    ASSERT_GT(png.Size(), 8u);
    EXPECT_EQ(std::memcmp(png.Data(), "\x89PNG", 4), 0) << "one channel exports as PNG";
}

// Without export the buffer is a view of the image's own pixels, 2 * 1 * 4 = 8 bytes, and not a
// copy. It may be used only while the image keeps those pixels.
TEST_F(ImageAssetTest, EditorSavesKeepTheImagesOwnPixels)
{
    KS::Handle<ImageAsset> image = MakeImage(2, 1, {1, 2});
    KS::ByteBuffer raw = image->GetRawData(false);
    EXPECT_FALSE(raw.Owned());
    EXPECT_EQ(raw.Data(), image->GetImage().pixels);
    EXPECT_EQ(raw.Size(), 8u);
}

TEST_F(ImageAssetTest, AddingAlphaKeepsTheColourOrder)
{
    KS::Handle<ImageAsset> image = Make();
    image->SetRawData(new uint8_t[6]{10, 20, 30, 40, 50, 60}, 2, 1, 3);
    image->AddAlphaChannel();
    EXPECT_EQ(image->GetImage().channels, 4);
    // The bytes 10, 20, 30 are 0x0A, 0x14, 0x1E in hex; with red lowest and an added alpha of 0xFF
    // they read as 0xFF1E140A.
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0xFF1E140Au, 0xFF3C3228u}));

    KS::Handle<ImageAsset> grey = Make();
    // Two channels mean grey and alpha. The pair 7, 128 spreads the grey over three channels and
    // keeps 128 as alpha, giving 0x80070707.
    grey->SetRawData(new uint8_t[4]{7, 128, 9, 255}, 2, 1, 2);
    grey->AddAlphaChannel();
    EXPECT_EQ(Words(*grey), (std::vector<uint32_t>{0x80070707u, 0xFF090909u}));
}

TEST_F(ImageAssetTest, ResizeResamplesAndEndsWithFourChannels)
{
    KS::Handle<ImageAsset> image = Make();
    image->SetRawData(new uint8_t[4 * 4 * 3](), 4, 4, 3);
    // SetRawData already asks for an upload. Clearing that here makes sure the NeedsUpload seen
    // below was set by Resize.
    image->MarkAsUploaded();
    image->Resize(2, 3);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(image->GetImage().channels, 4);
    EXPECT_TRUE(image->NeedsUpload());
    image->Resize(0, 3);
    EXPECT_EQ(image->GetWidth(), 2) << "a failed resample changes nothing";
}

TEST_F(ImageAssetTest, PixelEdits)
{
    // Three rows of two pixels. The flip swaps the first and last row, leaves the middle one in
    // place and keeps the order within each row.
    KS::Handle<ImageAsset> image = MakeImage(2, 3, {1, 2, 3, 4, 0x80000005u, 6});
    image->FlipVertical();
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0x80000005u, 6, 3, 4, 1, 2}));
    EXPECT_TRUE(image->HasAlpha());
    // Only the colour's red, green and blue are used; each pixel keeps its own alpha, 0x80 or 0.
    // The 0.5 becomes 127.5, cut down to 0x7F, so the colour reads 0x007FFF.
    image->ReplaceColorPreserveAlpha(KS::Color{1.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0x80007FFFu, 0x00007FFFu, 0x00007FFFu, 0x00007FFFu,
                                                    0x00007FFFu, 0x00007FFFu}));
    image->ClearAlpha();
    EXPECT_FALSE(image->HasAlpha());
}

TEST_F(ImageAssetTest, MaskFillClearsTheClickedColour)
{
    KS::Handle<ImageAsset> uniform = MakeImage(3, 3, std::vector<uint32_t>(9, 0xFF112233u));
    // Column 5 does not exist in a 3 x 3 image, yet 1 * 3 + 5 = 8 is a valid pixel index. The
    // coordinates have to be checked one by one, as a check of the index alone would start a fill
    // here.
    uniform->ConvertClearColorToAlpha(5, 1, 8.0f);
    EXPECT_EQ(Words(*uniform), std::vector<uint32_t>(9, 0xFF112233u)) << "outside the image";
    uniform->ConvertClearColorToAlpha(1, 1, 8.0f);
    EXPECT_EQ(Words(*uniform), std::vector<uint32_t>(9, 0x00112233u));

    // A white field, a near-white ring pixel, a grey pixel and a black wall
    // that cuts off the pixel beyond it.
    const uint32_t w = 0xFFFFFFFFu;
    const uint32_t nearWhite = 0xFFFAFAFAu;  // within the tolerance
    const uint32_t grey = 0xFFD8D8D8u;       // beyond it, within four times it
    const uint32_t black = 0xFF000000u;
    // The fill starts at the left and takes the near-white pixel as well. Grey lies outside the
    // tolerance of 8 but within 4 * 8 = 32, so as a neighbour of the area it turns transparent
    // without extending it. Black therefore touches no filled pixel and stays as it is, as does
    // the white beyond it.
    KS::Handle<ImageAsset> image = MakeImage(5, 1, {w, nearWhite, grey, black, w});
    image->ConvertClearColorToAlpha(0, 0, 8.0f);
    EXPECT_EQ(Words(*image), (std::vector<uint32_t>{0x00FFFFFFu, 0x00FAFAFAu, 0x00D8D8D8u, 0xFF000000u, w}));
    // Here black borders the filled area directly and is far beyond four times the tolerance, so
    // it keeps an alpha of 0x44.
    KS::Handle<ImageAsset> walled = MakeImage(3, 1, {w, black, w});
    walled->ConvertClearColorToAlpha(0, 0, 8.0f);
    EXPECT_EQ(Words(*walled), (std::vector<uint32_t>{0x00FFFFFFu, 0x44000000u, w}));
}

// The mask fill by its definition, one pixel at a time: the 4-connected area
// of the seed's colour (alpha aside) or within the tolerance of it turns
// transparent; each pixel outside it next to it fades, or keeps 0x44.
std::vector<uint32_t> MaskByDefinition(std::vector<uint32_t> words, int width, int height, int x, int y,
                                       float tolerance)
{
    // Alpha is removed from both colours before they are compared, because ComparePixels does not
    // call two words alike when their alpha differs.
    const uint32_t seed = words[size_t(y * width + x)] & 0x00FFFFFFu;
    auto inside = [&](int p) {
        const uint32_t c = words[size_t(p)] & 0x00FFFFFFu;
        return c == seed || KS::ComparePixels(seed, c, tolerance);
    };
    std::vector<bool> area(words.size(), false);
    // A stack of pixels whose neighbours are still to be looked at. A pixel is marked when it is
    // pushed, the seed included, so none enters twice and the loop ends.
    std::vector<int> open{y * width + x};
    area[size_t(open[0])] = true;
    while (!open.empty()) {
        const int p = open.back();
        open.pop_back();
        // A neighbour beyond the border becomes -1. Left and right are tested by column, p %
        // width, since p - 1 of a row's first pixel is a valid index but lies in the row above.
        const int around[4] = {p % width > 0 ? p - 1 : -1, p % width + 1 < width ? p + 1 : -1,
                               p >= width ? p - width : -1, p + width < width * height ? p + width : -1};
        for (int n : around) {
            if (n >= 0 && !area[size_t(n)] && inside(n)) {
                area[size_t(n)] = true;
                open.push_back(n);
            }
        }
    }
    // Pixels neither in the area nor beside it keep their word from this copy. The loop below
    // reads only words and area, so its own changes cannot affect a later pixel.
    std::vector<uint32_t> result = words;
    for (int p = 0; p < width * height; ++p) {
        const uint32_t c = words[size_t(p)] & 0x00FFFFFFu;
        const bool nextToArea =
            (p % width > 0 && area[size_t(p - 1)]) || (p % width + 1 < width && area[size_t(p + 1)]) ||
            (p >= width && area[size_t(p - width)]) || (p + width < width * height && area[size_t(p + width)]);
        if (area[size_t(p)]) {
            result[size_t(p)] = c;
        } else if (nextToArea) {
            result[size_t(p)] = c | (KS::ComparePixels(seed, c, 4.0f * tolerance) ? 0u : 0x44000000u);
        }
    }
    return result;
}

TEST_F(ImageAssetTest, MaskFillOfRandomImagesMatchesItsDefinition)
{
    const uint32_t palette[] = {0xFF808080u, 0x7F828282u, 0xFF8A8A8Au, 0xFFA0A0A0u, 0xFF000000u};
    // The seed is fixed and the values come from plain remainders. The standard prescribes
    // mt19937's output but not that of its distributions, so a failing trial can be repeated with
    // any library.
    std::mt19937 random(20261217);
    for (int trial = 0; trial < 60; ++trial) {
        const int width = 1 + int(random() % 29);
        const int height = 1 + int(random() % 19);
        std::vector<uint32_t> words(size_t(width * height));
        for (uint32_t& word : words) {
            word = palette[random() % 5];
        }
        const int x = int(random() % uint32_t(width));
        const int y = int(random() % uint32_t(height));
        // The tolerances run from exact matches only to one wide enough to join several palette
        // greys, so the same palette gives small, patchy and large areas.
        const float tolerance = std::vector<float>{0.0f, 2.0f, 8.0f, 40.0f}[random() % 4];
        SCOPED_TRACE("trial " + std::to_string(trial));
        KS::Handle<ImageAsset> image = MakeImage(width, height, words);
        image->ConvertClearColorToAlpha(x, y, tolerance);
        EXPECT_EQ(Words(*image), MaskByDefinition(words, width, height, x, y, tolerance));
    }
}

} // namespace
