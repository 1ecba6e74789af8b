/*
 * Checks that flipbooks keep their frames and settings through the archive format, and that
 * incomplete, older, oversized or damaged files load within fixed limits. The base fixture makes a
 * small two-frame flipbook and ordinary archives through the archive writer. A derived fixture
 * lays out archive bytes by hand so that several records can name the same block, and captures the
 * log to see whether a decode was stopped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "KSBuildPaths.h"
#include "assets/AssetTestSupport.h"
#include "assets/FlipbookAsset.h"
#include "assets/RLECodec.h"
#include "core/Archive.h"
#include "core/ScratchRoot.h"

namespace {

using KS::FlipbookAsset;

class FlipbookAssetTest : public ::testing::Test {
protected:
    KS::Handle<FlipbookAsset> Make() const { return AssetTest::Create<FlipbookAsset>(mScratch.Pool()); }
    KS::Handle<KS::Archive> MakeArchive() const { return AssetTest::Create<KS::Archive>(mScratch.Pool()); }

    // Decoding takes its buffer by non-const reference, so a test that loads the same file more
    // than once keeps it in a vector and makes a new buffer from it for each load.
    static KS::ByteBuffer Bytes(const std::vector<uint8_t>& bytes)
    {
        KS::ByteBuffer copy = KS::ByteBuffer::Allocate(bytes.size());
        std::memcpy(copy.Data(), bytes.data(), bytes.size());
        return copy;
    }
    static std::vector<uint8_t> Contents(const KS::ByteBuffer& bytes)
    {
        return std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Size());
    }
    // Two encoded 3 x 2 frames, the second against the first.
    static std::vector<KS::ByteBuffer> Frames()
    {
        // The two frames differ only in the fifth pixel, the middle of the second row, so the
        // second encoding has both unchanged pixels and a changed one to describe.
        const uint32_t first[6] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF000000};
        const uint32_t second[6] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF, 0xFF000000};
        std::vector<KS::ByteBuffer> frames;
        frames.push_back(KS::EncodeRLE(reinterpret_cast<const uint8_t*>(first), 3, 2, 0.0f, nullptr));
        frames.push_back(KS::EncodeRLE(reinterpret_cast<const uint8_t*>(second), 3, 2, 0.0f,
                                       reinterpret_cast<const uint8_t*>(first)));
        return frames;
    }
    KS::Handle<FlipbookAsset> MakeFilled() const
    {
        KS::Handle<FlipbookAsset> flipbook = Make();
        std::vector<KS::ByteBuffer> frames = Frames();
        // The sizes must be added up before the frames are moved into the flipbook, since the
        // vector gives up its buffers there.
        const uint64_t total = frames[0].Size() + frames[1].Size();
        flipbook->ManualSetup(std::move(frames), {"Anim/Walk/walk_01.png", "Anim/Walk/walk_02.png"}, 1.5f, true,
                              total, 0.25f, 3, 2, 4);
        return flipbook;
    }
    static void ExpectSameFrames(const FlipbookAsset& actual, const FlipbookAsset& expected)
    {
        // A failed assertion returns from this helper only. It keeps the loop from reading frames
        // that do not exist, but the calling test goes on.
        ASSERT_EQ(actual.GetFrameCount(), expected.GetFrameCount());
        for (size_t i = 0; i < actual.GetFrameCount(); ++i) {
            EXPECT_EQ(Contents(actual.GetFrame(i)), Contents(expected.GetFrame(i))) << i;
        }
        EXPECT_EQ(actual.GetTotalSize(), expected.GetTotalSize());
    }

    ScratchRoot mScratch{false};
};

TEST_F(FlipbookAssetTest, SavedFileReadsBack)
{
    KS::Handle<FlipbookAsset> original = MakeFilled();
    for (bool forExport : {false, true}) {
        // Both kinds of file must give back the same frames and settings; only the list of input
        // files differs between them.
        KS::ByteBuffer file = original->GetRawData(forExport);
        ASSERT_TRUE(file.Owned());
        KS::Handle<FlipbookAsset> loaded = Make();
        loaded->DecodeRawData(file);
        EXPECT_TRUE(loaded->Loaded());
        ExpectSameFrames(*loaded, *original);
        EXPECT_EQ(loaded->GetTolerance(), 1.5f);
        EXPECT_TRUE(loaded->GetDilate());
        EXPECT_EQ(loaded->GetCompaction(), 0.25f);
        EXPECT_EQ(loaded->GetWidth(), 3);
        EXPECT_EQ(loaded->GetHeight(), 2);
        EXPECT_EQ(loaded->GetBytesPerPixel(), 4);
        const std::vector<std::string> paths =
            forExport ? std::vector<std::string>() : original->GetInputFiles();
        EXPECT_EQ(loaded->GetInputFiles(), paths) << "an export carries no input paths";
    }
}

TEST_F(FlipbookAssetTest, MissingEntriesTakeTheirDefaults)
{
    KS::Handle<FlipbookAsset> flipbook = Make();
    KS::Handle<KS::Archive> archive = MakeArchive();
    const int32_t width = 7;
    // The archive holds a width and nothing else, so every other value read below is a default.
    archive->Add('WIDH', -1, &width, 4, true);
    KS::ByteBuffer file = archive->Encode();
    flipbook->DecodeRawData(file);
    EXPECT_TRUE(flipbook->Loaded());
    EXPECT_EQ(flipbook->GetTolerance(), 0.7f);
    EXPECT_EQ(flipbook->GetWidth(), 7);
    EXPECT_EQ(flipbook->GetFrameCount(), 0u);

    // Bytes that are no archive still count as loaded, with no frames, whereas an empty buffer
    // further down is a failed load.
    KS::Handle<FlipbookAsset> garbage = Make();
    KS::ByteBuffer text = Bytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'});
    garbage->DecodeRawData(text);
    EXPECT_TRUE(garbage->Loaded()) << "no archive reads as one without entries";
    EXPECT_EQ(garbage->GetFrameCount(), 0u);

    KS::Handle<FlipbookAsset> unread = Make();
    KS::ByteBuffer none;
    unread->DecodeRawData(none);
    EXPECT_FALSE(unread->Loaded());
    EXPECT_TRUE(unread->IsLoadFailed());
}

TEST_F(FlipbookAssetTest, FramesBeyondTheLargestSizeAreLeftOut)
{
    // Compressed frames of 8 and 16 bytes, raw frames taken as they are, and
    // a frame that is no zlib stream.
    std::vector<uint8_t> small(8, 1);
    std::vector<uint8_t> large(16, 2);
    // The size passed to compress is the capacity on the way in and the length actually written on
    // the way out, so the vector is cut to it afterwards.
    auto deflate = [](const std::vector<uint8_t>& bytes) {
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<uint8_t> out(size);
        compress(out.data(), &size, bytes.data(), uLong(bytes.size()));
        out.resize(size);
        return out;
    };
    // Frames of 2 x 1 pixels: their streams are at most 16 bytes.
    struct Case {
        // The largest frame size the file claims, written only if writeMax is set; writeSize
        // decides whether the file gives a width and height.
        uint64_t maxFrameSize;
        bool writeMax;
        bool writeSize;
        size_t frames;
    };
    // With a limit of 16, both compressed and both raw frames load, which makes 4. A limit of 8
    // drops the compressed frame of 16 bytes, leaving 3, and without a limit only the 2 raw frames
    // remain. A huge claim changes nothing while the pixel size bounds the streams, and without a
    // pixel size even the raw frames are left out. The junk record never adds a frame.
    for (const Case c : {Case{16, true, true, 4}, Case{8, true, true, 3}, Case{0, false, true, 2},
                         Case{~0ull, true, true, 4}, Case{~0ull, true, false, 0}}) {
        KS::Handle<KS::Archive> archive = MakeArchive();
        if (c.writeSize) {
            const int32_t width = 2;
            const int32_t height = 1;
            archive->Add('WIDH', -1, &width, 4, true);
            archive->Add('HIGT', -1, &height, 4, true);
        }
        for (const std::vector<uint8_t>& frame : {deflate(small), deflate(large)}) {
            archive->Add('RLCF', -1, frame.data(), frame.size(), true);
        }
        archive->Add('RLCF', -1, "junk", 4, true);
        archive->Add('RLEF', -1, small.data(), small.size(), true);
        archive->Add('RLEF', -1, large.data(), large.size(), true);
        // The limit is added after the frames it governs, so the result must not depend on it
        // coming first.
        if (c.writeMax) {
            archive->Add('MAXL', -1, &c.maxFrameSize, 8, true);
        }
        KS::ByteBuffer file = archive->Encode();
        KS::Handle<FlipbookAsset> flipbook = Make();
        flipbook->DecodeRawData(file);
        EXPECT_EQ(flipbook->GetFrameCount(), c.frames) << c.maxFrameSize << " " << c.writeSize;
    }
}

// A refresh decodes the file again into the same asset: its total is that
// file's, not the sum of every load (which once refused a valid file's frames
// after enough refreshes).
TEST_F(FlipbookAssetTest, ReloadingCountsTheFramesOfOneLoad)
{
    // The saved bytes are kept apart from the flipbook being loaded, which is reused for every
    // round and for the legacy records below, so anything left from an earlier load would show in
    // the total.
    KS::Handle<FlipbookAsset> original = MakeFilled();
    const std::vector<uint8_t> file = Contents(original->GetRawData(false));
    KS::Handle<FlipbookAsset> flipbook = Make();
    for (int load = 0; load < 3; ++load) {
        KS::ByteBuffer bytes = Bytes(file);
        flipbook->DecodeRawData(bytes);
        ExpectSameFrames(*flipbook, *original);
    }

    KS::Handle<KS::Archive> archive = MakeArchive();
    uint8_t record[FlipbookAsset::kLegacyRecordSize] = {};
    // In record order these are the frame count, the rate, tolerance and compaction, the height,
    // the width and the bytes per pixel. Integer zeros serve for the three floats because their
    // bytes are the same.
    const int32_t fields[] = {1, 0, 0, 0, 1, 1, 4};  // one frame of 1 x 1
    std::memcpy(record, fields, sizeof(fields));
    const int32_t entry = archive->Add('FLIP', -1, record, sizeof(record), true);
    archive->Add('RLEF', entry, "abcd", 4, true);
    for (int load = 0; load < 3; ++load) {
        flipbook->LegacyDecode(*archive, entry);
        // The entry's only frame has 4 bytes, so the total stays 4 after each load rather than
        // growing to 8 and 12.
        EXPECT_EQ(flipbook->GetTotalSize(), 4u);
    }
}

// Files that make a few hundred kilobytes ask for gigabytes: records that all
// name one block, streams that inflate far past any frame. Each is written
// here as the archive bytes themselves, since the archive writer gives every
// record a block of its own.
class HostileFlipbookTest : public FlipbookAssetTest {
protected:
    // Naming a block by index is what lets many records point at the same bytes.
    struct Record {
        int32_t type;
        size_t block;  // index into the blocks
    };
    static std::vector<uint8_t> Value(const void* value, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // Writes the lowest byte first: the value 0x0102 in 4 bytes becomes 02 01 00 00.
    static void Put(std::vector<uint8_t>& out, uint64_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            out.push_back(uint8_t(value >> (8 * i)));
        }
    }
    // Lays out a header of 16 bytes, then 32 bytes for each record, then the blocks. Every block
    // index in the records must exist, as it is used unchecked.
    static KS::ByteBuffer Archive(const std::vector<std::vector<uint8_t>>& blocks, const std::vector<Record>& records)
    {
        std::vector<uint8_t> out;
        std::vector<uint64_t> offsets;
        std::vector<uint8_t> data;
        for (const std::vector<uint8_t>& block : blocks) {
            // The offset is taken before the block is appended and counts from the start of the
            // block data, not of the file. Padding follows each block, but the records carry the
            // size without it.
            offsets.push_back(data.size());
            data.insert(data.end(), block.begin(), block.end());
            data.resize(data.size() + KS::Archive::ComputePadding(block.size()), KS::Archive::kFillByte);
        }
        Put(out, uint32_t(KS::Archive::kMagic), 4);
        Put(out, KS::Archive::kVersion, 4);
        Put(out, records.size(), 4);
        Put(out, 0, 4);
        for (size_t i = 0; i < records.size(); ++i) {
            Put(out, uint32_t(records[i].type), 4);
            Put(out, i, 4);
            Put(out, 0xFFFFFFFFu, 4);
            Put(out, 0xEFEFEFEFu, 4);
            Put(out, offsets[records[i].block], 8);
            Put(out, blocks[records[i].block].size(), 8);
        }
        out.insert(out.end(), data.begin(), data.end());
        return Bytes(out);
    }
    // Zeros compress to a tiny part of their length, so a small block can stand for many megabytes
    // once inflated.
    static std::vector<uint8_t> Deflate(size_t zeros)
    {
        const std::vector<uint8_t> plain(zeros, 0);
        uLongf size = compressBound(uLong(zeros));
        std::vector<uint8_t> out(size);
        EXPECT_EQ(compress2(out.data(), &size, plain.data(), uLong(zeros), 9), Z_OK);
        out.resize(size);
        return out;
    }
    // Blocks 0 to 3: width, height, bytes per pixel and the largest frame size the file claims.
    static std::vector<std::vector<uint8_t>> Header(int32_t width, int32_t height)
    {
        const int32_t bytesPerPixel = 4;
        // The claim is the largest possible number, so the file's own limit holds nothing back and
        // only the pixel size can bound a stream.
        const uint64_t claimed = ~0ull;
        return {Value(&width, 4), Value(&height, 4), Value(&bytesPerPixel, 4), Value(&claimed, 8)};
    }
    // The indexes follow the order in which Header returns its blocks; a test's own blocks
    // therefore start at index 4.
    static std::vector<Record> HeaderRecords()
    {
        return {{'WIDH', 0}, {'HIGT', 1}, {'BPPX', 2}, {'MAXL', 3}};
    }

    // Capturing starts empty with each test, so a count covers that test alone.
    AssetTest::LogCapture mLog;
};

TEST_F(HostileFlipbookTest, RecordsNamingOneBlockShareOneFrame)
{
    // 512 x 512 pixels of 4 bytes are exactly 1 MiB, the length of both streams below, so neither
    // is refused for its size.
    std::vector<std::vector<uint8_t>> blocks = Header(512, 512);
    blocks.emplace_back(1u << 20, 0x11);  // a raw stream of 1 MiB
    blocks.push_back(Deflate(1u << 20));  // and the same compressed
    std::vector<Record> records = HeaderRecords();
    for (int i = 0; i < 4200; ++i) {
        // Even records name the raw block 4 and odd ones the compressed block 5, which is why
        // frames 0 and 4198 are compared, and 1 and 4199.
        records.push_back({i % 2 == 0 ? 'RLEF' : 'RLCF', 4 + size_t(i % 2)});
    }
    KS::ByteBuffer file = Archive(blocks, records);
    KS::Handle<FlipbookAsset> flipbook = Make();
    flipbook->DecodeRawData(file);
    ASSERT_EQ(flipbook->GetFrameCount(), 4200u);
    EXPECT_EQ(flipbook->GetFrame(0).Data(), flipbook->GetFrame(4198).Data());
    EXPECT_EQ(flipbook->GetFrame(1).Data(), flipbook->GetFrame(4199).Data());
    EXPECT_EQ(flipbook->GetFrame(1).Size(), 1u << 20);
    // The compressed block inflates to zeros while the raw one is filled with 0x11, so this also
    // shows that the right block was used.
    EXPECT_EQ(flipbook->GetFrame(1).Data()[12345], 0);
    // The total counts a shared frame once per record, 4200 times 1 MiB, although only two
    // different blocks lie behind it. Sharing also keeps the decode within its budget, so the log
    // must not report a stop.
    EXPECT_EQ(flipbook->GetTotalSize(), 4200ull << 20);
    EXPECT_EQ(mLog.Count("decoding stopped"), 0);
}

TEST_F(HostileFlipbookTest, StreamsInflateNoFurtherThanTheirFrame)
{
    struct Case {
        const char* name;
        int32_t width, height;
        size_t inflatesTo;
        size_t frames;
    };
    // 64 x 64 pixels of 4 bytes are 16384 bytes, so the first stream is one whole frame and all
    // 10000 records load. The other streams inflate to 16 MiB and are refused, the last because a
    // frame without size leaves no room at all.
    const Case cases[] = {
        {"fits its 64 x 64 frame", 64, 64, 16384, 10000},
        {"past its 64 x 64 frame", 64, 64, 1u << 24, 0},
        {"past a frame of no size", 0, 0, 1u << 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> blocks = Header(c.width, c.height);
        blocks.push_back(Deflate(c.inflatesTo));
        std::vector<Record> records = HeaderRecords();
        records.insert(records.end(), 10000, Record{'RLCF', 4});
        KS::ByteBuffer file = Archive(blocks, records);
        KS::Handle<FlipbookAsset> flipbook = Make();
        flipbook->DecodeRawData(file);
        EXPECT_TRUE(flipbook->Loaded());
        EXPECT_EQ(flipbook->GetFrameCount(), c.frames);
    }

    // 24 records sharing one stream of 256 MiB, and no frame size.
    const std::string found = AssetTest::ReadFile(KS_FUZZ_REGRESSIONS_DIR "/flipbook/regressions/amplify24.flip");
    // Reading a file that cannot be opened gives an empty string, which would decode to no frames
    // too; without this check a missing sample would go unnoticed.
    ASSERT_FALSE(found.empty());
    KS::ByteBuffer file = Bytes(std::vector<uint8_t>(found.begin(), found.end()));
    KS::Handle<FlipbookAsset> flipbook = Make();
    flipbook->DecodeRawData(file);
    EXPECT_TRUE(flipbook->Loaded());
    EXPECT_EQ(flipbook->GetFrameCount(), 0u);
}

// Distinct streams each inflating a whole 4096 x 4096 frame's bound before
// failing: the decode stops once it has made a gigabyte, says so once, and
// keeps the frame it had.
TEST_F(HostileFlipbookTest, DecodingStopsWhenItsBudgetIsSpent)
{
    std::vector<std::vector<uint8_t>> blocks = Header(4096, 4096);
    // This stream of 64 bytes fits easily and comes first, so it is the one frame that must
    // survive when the budget runs out.
    blocks.push_back(Deflate(64));
    // One byte more than the largest stream a frame of this size may have, so each copy costs the
    // full bound and still yields no frame.
    const std::vector<uint8_t> past = Deflate(size_t(KS::RLECodec::MaxStreamBytes(4096, 4096)) + 1);
    std::vector<Record> records = HeaderRecords();
    records.push_back({'RLCF', 4});
    for (size_t i = 0; i < 40; ++i) {
        blocks.push_back(past);  // copies, so no two records name the same bytes
        records.push_back({'RLCF', blocks.size() - 1});
    }
    KS::ByteBuffer file = Archive(blocks, records);
    KS::Handle<FlipbookAsset> flipbook = Make();
    flipbook->DecodeRawData(file);
    EXPECT_TRUE(flipbook->Loaded());
    EXPECT_EQ(flipbook->GetFrameCount(), 1u);
    EXPECT_EQ(mLog.Count("decoding stopped"), 1);
}

TEST_F(FlipbookAssetTest, OlderFilesCarryTheirOwnRate)
{
    // With neither size nor frames in the archive, the test looks only at the rate and the loop
    // flag, which is a single byte.
    KS::Handle<KS::Archive> archive = MakeArchive();
    const float rate = 12.0f;
    const uint8_t loop = 1;
    archive->Add('FPS!', -1, &rate, 4, true);
    archive->Add('LOOP', -1, &loop, 1, true);
    KS::ByteBuffer file = archive->Encode();
    KS::Handle<FlipbookAsset> flipbook = Make();
    flipbook->DecodeRawData(file);
    EXPECT_EQ(flipbook->GetFramesPerSecond(), 12.0f);
    EXPECT_TRUE(flipbook->GetLoop());
}

TEST_F(FlipbookAssetTest, LegacyRecordInsideASceneEntry)
{
    struct Case {
        int32_t frameCount;
        bool loaded;
    };
    // The first record claims two frames but its entry has only one, and the frames found are what
    // count. A record claiming none leaves the flipbook unloaded even though a frame is attached,
    // yet the record itself is still returned.
    for (const Case c : {Case{2, true}, Case{0, false}}) {
        KS::Handle<KS::Archive> archive = MakeArchive();
        uint8_t record[FlipbookAsset::kLegacyRecordSize] = {};
        const float values[3] = {15.0f, 2.0f, 0.5f};  // rate, tolerance, compaction
        const int32_t sizes[3] = {2, 3, 4};           // height, width, bytes per pixel
        // The record holds the frame count at byte 0, three floats from 4, three integers from 16
        // and the loop flag at 28. Height comes before width, so the two differ here to reveal a
        // swap.
        std::memcpy(record, &c.frameCount, 4);
        std::memcpy(record + 4, values, 12);
        std::memcpy(record + 16, sizes, 12);
        record[28] = 1;
        const int32_t entry = archive->Add('FLIP', -1, record, sizeof(record), true);
        archive->Add('RLEF', entry, "abcd", 4, true);
        archive->Add('APID', entry, "a.png", 6, true);
        // Only children of the given entry belong to the flipbook; were this frame taken as well,
        // the count below would be 2.
        archive->Add('RLEF', -1, "efgh", 4, true);  // not the entry's

        KS::Handle<FlipbookAsset> flipbook = Make();
        std::optional<FlipbookAsset::LegacyRecord> read = flipbook->LegacyDecode(*archive, entry);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->frameCount, c.frameCount);
        EXPECT_EQ(flipbook->Loaded(), c.loaded);
        if (c.loaded) {
            ASSERT_EQ(flipbook->GetFrameCount(), 1u);
            EXPECT_EQ(Contents(flipbook->GetFrame(0)), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
            EXPECT_EQ(flipbook->GetInputFiles(), std::vector<std::string>{"a.png"});
            EXPECT_EQ(flipbook->GetFramesPerSecond(), 15.0f);
            EXPECT_EQ(flipbook->GetTolerance(), 2.0f);
            EXPECT_EQ(flipbook->GetWidth(), 3);
            EXPECT_EQ(flipbook->GetHeight(), 2);
            EXPECT_TRUE(flipbook->GetLoop());
        } else {
            EXPECT_EQ(flipbook->GetFrameCount(), 0u);
        }
    }
    KS::Handle<KS::Archive> archive = MakeArchive();
    // Five bytes are fewer than a legacy record needs, so nothing is returned.
    const int32_t shortEntry = archive->Add('FLIP', -1, "short", 5, true);
    EXPECT_FALSE(Make()->LegacyDecode(*archive, shortEntry).has_value());
}

TEST_F(FlipbookAssetTest, NameComesFromTheFirstInputFile)
{
    // The folder holding the first input names the flipbook, so "Anim/Walk/walk_01.png" gives
    // "Anim/Walk.flip". Without a folder the file's own name is used with its number kept, and
    // without inputs the name is empty.
    EXPECT_EQ(MakeFilled()->GetFlipbookNameFromInputFiles(), "Anim/Walk.flip");
    KS::Handle<FlipbookAsset> flat = Make();
    flat->ManualSetup({}, {"walk_01.png"}, 0, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(flat->GetFlipbookNameFromInputFiles(), "walk_01.flip");
    EXPECT_EQ(Make()->GetFlipbookNameFromInputFiles(), "");
}

// Damaged files must load what they can and never read outside the bytes;
// the sanitizers watch every round.
TEST_F(FlipbookAssetTest, DamagedFilesLoadWithoutFindings)
{
    const std::vector<uint8_t> file = Contents(MakeFilled()->GetRawData(false));
    // The generator is written out with a fixed seed, and its unsigned arithmetic wraps by
    // definition, so every run damages the same bits and a failing round can be repeated.
    uint32_t seed = 99;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> damaged = file;
        // Each round flips one to four bits. The byte and the bit within it come from different
        // parts of the same number.
        for (int flips = 0; flips < 1 + round % 4; ++flips) {
            seed = seed * 1103515245u + 12345u;
            damaged[(seed >> 8) % damaged.size()] ^= uint8_t(1u << ((seed >> 4) % 8));
        }
        seed = seed * 1103515245u + 12345u;
        // Every third round also cuts the file to a random shorter length, which may be zero, so
        // truncation and flipped bits occur together.
        if (round % 3 == 0) {
            damaged.resize((seed >> 8) % damaged.size());
        }
        KS::Handle<FlipbookAsset> flipbook = Make();
        KS::ByteBuffer bytes = Bytes(damaged);
        flipbook->DecodeRawData(bytes);
        // The file holds two frames, and damage may lose some but must not produce more.
        EXPECT_LE(flipbook->GetFrameCount(), 2u);
    }
}

} // namespace
