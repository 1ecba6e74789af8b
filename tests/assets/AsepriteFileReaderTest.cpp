/*
 * Builds sprite files in memory with the helpers of AsepriteTestSupport.h, parses them and checks
 * the resulting AsepriteFile or the log. A test fills a FileSpec with chunk lists, Build turns it
 * into bytes, and Parse hands them to a fresh reader. The tests for damaged input start from one
 * good file and overwrite bytes at offsets that follow from the layout Build writes, so a change
 * to that layout moves the offsets too. Where messages matter, a LogCapture is set up before the
 * parse that logs them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "assets/AsepriteFileReader.h"
#include "assets/AsepriteTestSupport.h"
#include "assets/AssetTestSupport.h"

namespace {

using namespace AsepriteTest;
using KS::AsepriteFile;

// Takes a new reader for each call, so no state of one parse can reach the next.
bool Parse(const std::vector<uint8_t>& bytes, AsepriteFile& file)
{
    return KS::AsepriteFileReader().ParseFile(bytes.data(), bytes.size(), file);
}

TEST(AsepriteFileReaderTest, ReadsLayersCelsTagsPaletteAndPivot)
{
    FileSpec spec;
    // Layer indexes follow the order of the Layer chunks, groups included: Body is 0, Group 1 and
    // Arm 2, so the second cel lies on Arm. Its x of -1 is written as 0xFFFF and has to come back
    // signed.
    spec.frames = {{Layer("Body"), Layer("Group", 1, 1), Layer("Arm", 1, 0, 1, 3, 128),
                    Cel(0, -1, 2, 2, 1, Fill(2, 0xFF0000FF)), Cel(2, 0, 0, 1, 1, Fill(1, 0x80FFFFFF), true),
                    Tags({{"Walk", 0, 1, 2, 3}}), Palette(4, 1, {0xFF112233, 0xFF445566}), Slice(1, 2, 3, 4),
                    Slice(9, 9, 9, 9)},
                   {LinkedCel(0, 0)}};
    AsepriteFile file;
    ASSERT_TRUE(Parse(Build(spec), file));
    EXPECT_EQ(file.width, 4);
    EXPECT_EQ(file.colorDepth, 32);
    ASSERT_EQ(file.layers.size(), 3u);
    EXPECT_EQ(file.layers[1].type, AsepriteFile::kLayerGroup);
    EXPECT_EQ(file.layers[2].name, "Arm");
    EXPECT_EQ(file.layers[2].childLevel, 1);
    EXPECT_EQ(file.layers[2].blendMode, 3);
    EXPECT_EQ(file.layers[2].opacity, 128);
    ASSERT_EQ(file.frames.size(), 2u);
    EXPECT_EQ(file.frames[0].durationMs, 100);
    ASSERT_EQ(file.frames[0].cels.size(), 2u);
    EXPECT_EQ(file.frames[0].cels[0].x, -1);
    EXPECT_EQ(file.frames[0].cels[0].pixels, Fill(2, 0xFF0000FF));
    EXPECT_EQ(file.frames[0].cels[1].pixels, Fill(1, 0x80FFFFFF)) << "compressed";
    ASSERT_EQ(file.frames[1].cels.size(), 1u);
    EXPECT_EQ(file.frames[1].cels[0].linkedFrame, 0);
    ASSERT_EQ(file.tags.size(), 1u);
    EXPECT_EQ(file.tags[0].name, "Walk");
    EXPECT_EQ(file.tags[0].to, 1);
    EXPECT_EQ(file.tags[0].direction, 2);
    EXPECT_EQ(file.tags[0].repeat, 3);
    ASSERT_EQ(file.palette.size(), 4u);
    // Colours are words with red in the low byte: 0xFF112233 at index 1 gives r 0x33, and
    // 0xFF445566 at index 2 gives b 0x44. The palette declares four entries but sets just 1 and 2,
    // so entry 3 stays zero.
    EXPECT_EQ(file.palette[1].r, 0x33);
    EXPECT_EQ(file.palette[2].b, 0x44);
    EXPECT_EQ(file.palette[3].a, 0) << "grown with empty entries";
    EXPECT_TRUE(file.hasPivot);
    // The pivot is relative to the slice: 1 + 3 = 4 across and 2 + 4 = 6 down. The later slice
    // would have given 18 and 18.
    EXPECT_EQ(file.pivotX, 4) << "the first slice wins";
    EXPECT_EQ(file.pivotY, 6);
}

TEST(AsepriteFileReaderTest, RefusesWhatIsNoSprite)
{
    AssetTest::LogCapture log;
    FileSpec spec;
    spec.frames = {{Layer("L")}};
    const std::vector<uint8_t> good = Build(spec);
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
        const char* message;  // null: none
    };
    // Each case changes one byte of the good file. The file header takes 128 bytes, the frame
    // header the next 16, so the first chunk's size starts at 128 + 16. A frame byte count of 8 is
    // less than its own header, and a chunk size of 3 is less than the 6 bytes of size and type.
    // The four file header cases fail without a message, since such bytes may simply be no sprite.
    const Case cases[] = {
        {"header magic", 4, 0x00, nullptr},
        {"frame count", 6, 0x00, nullptr},
        {"width", 8, 0x00, nullptr},
        {"colour depth", 12, 24, nullptr},
        {"frame magic", 128 + 4, 0x00, "has a bad header"},
        {"frame byte count", 128, 8, "has a bad header"},
        {"chunk size", 128 + 16, 3, "impossible length"},
        {"chunk beyond the end", 128 + 17, 0x40, "truncated or malformed"},
    };
    for (const Case& c : cases) {
        {
            // Clears the messages of the case before, as the counts below are exact.
            AssetTest::LogCapture::Clear();
            std::vector<uint8_t> bytes = good;
            bytes[c.offset] = c.value;
            // This case needs two bytes: 0xFF below 0x40 makes the size 0x40FF, or 16639 bytes, in
            // a file of 169.
            if (c.offset == 128 + 17) {
                bytes[128 + 16] = 0xFF;
            }
            AsepriteFile file;
            EXPECT_FALSE(Parse(bytes, file)) << c.name;
            if (c.message == nullptr) {
                EXPECT_EQ(AssetTest::LogCapture::Count("Aseprite"), 0) << c.name;
            } else {
                EXPECT_EQ(AssetTest::LogCapture::Count(c.message), 1) << c.name;
            }
        }
    }
    AssetTest::LogCapture::Clear();
    AsepriteFile file;
    // The last three bytes are the layer name, two of length and the "L", so the headers stay
    // whole and the chunk runs past the end.
    const std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    EXPECT_FALSE(Parse(cut, file));
    EXPECT_EQ(AssetTest::LogCapture::Count("truncated or malformed"), 1);
}

TEST(AsepriteFileReaderTest, FramesWithoutANewChunkCountUseTheOldOne)
{
    FileSpec spec;
    // Build then writes 0 into the 32-bit chunk count and the real count, 2, into the 16-bit one
    // alone.
    spec.oldChunkCountOnly = true;
    spec.frames = {{Layer("A"), Layer("B")}};
    AsepriteFile file;
    ASSERT_TRUE(Parse(Build(spec), file));
    EXPECT_EQ(file.layers.size(), 2u);
}

TEST(AsepriteFileReaderTest, NewPalettesWinOverOldOnes)
{
    FileSpec after;
    after.frames = {{Palette(2, 0, {0xFF0000AA, 0xFF0000BB}), OldPalette({0x11, 0x22, 0x33})}};
    AsepriteFile file;
    ASSERT_TRUE(Parse(Build(after), file));
    ASSERT_EQ(file.palette.size(), 2u) << "the old palette after a new one is not read";
    EXPECT_EQ(file.palette[0].r, 0xAA);

    FileSpec before;
    // The old palette comes first here and is read, which leaves 256 entries. The new one declares
    // a size of 2 but sets index 1 alone, so it neither shrinks the palette nor touches entries 0
    // and 2.
    before.frames = {{OldPalette({0x11, 0x22, 0x33}), Palette(2, 1, {0xFF0000BB})}};
    AsepriteFile mixed;
    ASSERT_TRUE(Parse(Build(before), mixed));
    ASSERT_EQ(mixed.palette.size(), 256u);
    EXPECT_EQ(mixed.palette[0].r, 0x11);
    EXPECT_EQ(mixed.palette[0].a, 255);
    EXPECT_EQ(mixed.palette[1].r, 0xBB) << "overwritten where the new palette sets colours";
    EXPECT_EQ(mixed.palette[2].r, 0x33);
}

TEST(AsepriteFileReaderTest, CelsThatCannotBeReadAreDropped)
{
    AssetTest::LogCapture log;
    Bytes shortStream;
    // Declares 2 x 2 pixels, which is 16 bytes, but the stream holds three pixels, 12 bytes. The
    // stream itself is sound, hence the result 0 in the message, which is zlib's Z_OK.
    shortStream.U16(0).U16(0).U16(0).U8(255).U16(2).U16(0).Zeros(5).U16(2).U16(2).Append(Deflate(Fill(3, 1)));
    Bytes huge;  // claims 65535 x 65535 pixels from a few bytes
    // At four bytes a pixel this size would need about 17 GB, so it has to be refused by comparing
    // it with the data and not by trying to allocate it.
    huge.U16(0).U16(0).U16(0).U8(255).U16(2).U16(0).Zeros(5).U16(65535).U16(65535).Append(Deflate(Fill(4, 1)));
    Bytes tilemap;
    tilemap.U16(1).U16(0).U16(0).U8(255).U16(3).U16(0).Zeros(5);
    FileSpec spec;
    spec.frames = {{Layer("L"), Layer("Tiles", 1, 2), Chunk(0x2005, shortStream), Chunk(0x2005, huge),
                    Chunk(0x2005, tilemap), Cel(0, 0, 0, 1, 1, Fill(1, 7))}};
    AsepriteFile file;
    ASSERT_TRUE(Parse(Build(spec), file));
    EXPECT_EQ(AssetTest::LogCapture::Count("Aseprite cel decompression failed (decompression result 0)."), 1);
    EXPECT_EQ(AssetTest::LogCapture::Count("larger than its data can hold"), 1);
    // The good cel comes after the three bad ones, so finding it shows that a dropped cel does not
    // end the frame.
    ASSERT_EQ(file.frames[0].cels.size(), 1u);
    EXPECT_EQ(file.frames[0].cels[0].pixels, Fill(1, 7));
    EXPECT_TRUE(file.hasTilemaps);
    EXPECT_EQ(file.layers.size(), 2u) << "the tilemap layer keeps its place";
}

TEST(AsepriteFileReaderTest, UnknownBlendModesCompositeAsNormal)
{
    AssetTest::LogCapture log;
    FileSpec spec;
    // With the flag cleared the stored opacity of 10 is ignored and the layer counts as opaque.
    spec.flags = 0;  // layer opacities are not valid
    spec.frames = {{Layer("L", 1, 0, 0, 40, 10)}};
    AsepriteFile file;
    ASSERT_TRUE(Parse(Build(spec), file));
    EXPECT_EQ(file.layers[0].blendMode, 0);
    EXPECT_EQ(file.layers[0].opacity, 255);
    EXPECT_EQ(AssetTest::LogCapture::Count("unknown blend mode 40"), 1);
}

// Damaged files fail or parse, never read outside their bytes; the
// sanitizers watch every round.
TEST(AsepriteFileReaderTest, DamagedFilesParseWithoutFindings)
{
    AssetTest::LogCapture log;
    FileSpec spec;
    spec.depth = 8;
    // Mixes the chunk kinds so that damage can land in each of them. The last linked cel already
    // points at frame 5 of a file with two frames.
    spec.frames = {{Layer("A"), Layer("G", 1, 1), Layer("B", 1, 0, 1), Cel(0, 0, 0, 2, 2, {1, 2, 3, 4}, true),
                    Cel(2, 1, 1, 3, 1, {1, 2, 3}), Tags({{"T", 0, 1, 0, 0}}), Palette(4, 0, {1, 2, 3, 4}),
                    OldPalette({5, 6}), Slice(0, 0, 1, 1)},
                   {LinkedCel(0, 0), LinkedCel(2, 5)}};
    const std::vector<uint8_t> good = Build(spec);
    // A fixed seed makes every run damage the same bytes, so a failing round can be repeated.
    uint32_t seed = 4242;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 0; flips < 1 + round % 5; ++flips) {
            seed = seed * 1103515245u + 12345u;
            // The file header is left alone, because damage there could end the parse before it
            // reaches a chunk.
            const size_t at = 128 + (seed >> 8) % (bytes.size() - 128);
            seed = seed * 1103515245u + 12345u;
            // Even rounds replace the byte, odd rounds flip a single bit, which keeps sizes and
            // types close to valid ones.
            bytes[at] = round % 2 == 0 ? uint8_t(seed >> 16) : uint8_t(bytes[at] ^ (1u << ((seed >> 4) % 8)));
        }
        // Every seventh round also cuts the file somewhere behind its header, by at least one
        // byte.
        if (round % 7 == 0) {
            bytes.resize(128 + (seed >> 3) % (bytes.size() - 128));
        }
        AsepriteFile file;
        // The result is ignored, as some damage, such as a changed pixel, still leaves a file that
        // parses.
        Parse(bytes, file);
    }
}

} // namespace
