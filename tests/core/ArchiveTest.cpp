/*
 * Pins down the archive's binary form and its behaviour as a tree of typed blocks. Most tests
 * build an archive with Add, encode it to bytes, decode those into a second archive and compare
 * the two through the public queries. Entry ids are positions in the order of adding, and a
 * negative parent marks a root, so expected ids can be read off the building code. Other tests
 * alter encoded bytes by hand or at random to fix what decoding refuses and how many entries it
 * keeps. The rest cover giving back memory of decoded entries, string entries and the text dump.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"

namespace {

using Bytes = std::vector<uint8_t>;
using KS::Archive;
using KS::Handle;

// The object tracker makes the archive in the given pool. Pool 0 does for nearly all tests; the
// dump test passes another to see in which pool the resulting text is made.
Handle<Archive> NewArchive(int32_t pool = 0)
{
    return Handle<Archive>(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(pool));
}

// The bytes are copied out because the buffer ends with this call. A failed encode is reported
// with EXPECT, since the ASSERT forms only work in functions that return void.
Bytes Encode(const Archive& archive)
{
    KS::ByteBuffer raw;
    EXPECT_TRUE(archive.EncodeBuffer(raw));
    Bytes bytes(raw.Data(), raw.Data() + raw.Size());
    return bytes;
}

// Hands the archive an exact-size copy, so any read past its end is a sanitizer finding.
bool Decode(Archive& archive, const Bytes& bytes)
{
    return archive.DecodeBuffer(KS::ByteBuffer::CopyOf(bytes.data(), bytes.size()));
}

// The position counts from the start of the whole file, not of a record, and four bytes must
// follow it, as nothing is checked here. The little-endian load gives the same value on every
// host.
uint32_t Word(const Bytes& bytes, size_t at)
{
    return KS::LoadLittleEndian32(bytes.data() + at);
}

uint64_t Quad(const Bytes& bytes, size_t at)
{
    return KS::LoadLittleEndian64(bytes.data() + at);
}

// Records follow the header without gaps: record 3 starts at 16 + 32 * 3 = 112. An index equal to
// the entry count gives the first byte after the table.
size_t RecordAt(int32_t index)
{
    return Archive::kHeaderSize + Archive::kRecordSize * size_t(index);
}

// Takes the entry count from the header word at 8, so the bytes must have an intact header. For 8
// entries the blocks start at 16 + 32 * 8 = 272.
size_t DataAreaOf(const Bytes& bytes)
{
    return RecordAt(int32_t(Word(bytes, 8)));
}

// Keeps refusal messages of the many damaged buffers off the test output.
class QuietLog {
public:
    // The silence lasts as long as the object. The destructor clears the callbacks instead of
    // restoring earlier ones, so of two overlapping objects the first to end would bring the
    // messages back for both.
    QuietLog() { KS::HostCallbacks::SetLog([](const char*) {}, [](const char*) {}); }
    ~QuietLog() { KS::HostCallbacks::SetLog(nullptr, nullptr); }
};

// A tree over three levels with blocks of many lengths, both copied and borrowed.
class ArchiveTree : public ::testing::Test {
protected:
    // The ids that the tests below use come from this order: 0 SCNE, 1 GOBJ, 2 NAME, 3 EMPT, 4
    // GOBJ, 5 NAME, 6 VRDB, 7 EMPT. A last argument of true copies the bytes, false borrows them.
    // Adding or moving an entry here shifts the ids and the expected sizes throughout.
    void SetUp() override
    {
        mArchive = NewArchive();
        const int32_t scene = mArchive->Add('SCNE', -1, "scene", 5, true);
        const int32_t object = mArchive->Add('GOBJ', scene, mNumbers, 8, false);
        mArchive->Add('NAME', object, "hero", 5, true);
        mArchive->Add('EMPT', object, nullptr, 0, false);
        const int32_t second = mArchive->Add('GOBJ', scene, mNumbers, 12, false);
        mArchive->Add('NAME', second, "a longer name!", 15, true);
        mArchive->Add('VRDB', -1, mNumbers, 16, true);
        mArchive->Add('EMPT', -1, "", 0, true);
    }

    // Borrowed by entries 1 and 4, so it must outlive the archive; being declared before the
    // handle, it is destroyed after it.
    const uint8_t mNumbers[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Handle<Archive> mArchive;
};

// Walks the children of every parent, starting at -1 for the roots, which reaches each entry once
// through its parent. A failed ASSERT leaves only this helper, so the calling test goes on. Empty
// entries skip memcmp because their pointers may be null.
void ExpectSameEntries(const Archive& expected, const Archive& actual)
{
    ASSERT_EQ(actual.GetEntryCount(), expected.GetEntryCount());
    for (int32_t parent = -1; parent < expected.GetEntryCount(); ++parent) {
        SCOPED_TRACE(parent);
        ASSERT_EQ(actual.GetChildCount(parent), expected.GetChildCount(parent));
        for (int32_t n = 0; n < expected.GetChildCount(parent); ++n) {
            const int32_t id = expected.GetChildID(parent, n);
            EXPECT_EQ(actual.GetChildID(parent, n), id);
            EXPECT_EQ(actual.GetChildType(parent, n), expected.GetChildType(parent, n));
            ASSERT_EQ(actual.GetLength(id), expected.GetLength(id));
            if (expected.GetLength(id) > 0) {
                EXPECT_EQ(std::memcmp(actual.Get(id), expected.Get(id), expected.GetLength(id)), 0);
            }
        }
    }
}

// Encoding and decoding differ on purpose here: an archive without entries encodes to 16 bytes,
// but a buffer that ends with the header is refused, so such an archive cannot make the round
// trip.
TEST(ArchiveTest, EmptyArchiveIsTheBareHeaderAndIsRefused)
{
    Handle<Archive> archive = NewArchive();
    const Bytes bytes = Encode(*archive.Get());
    EXPECT_EQ(bytes, (Bytes{0x52, 0x41, 0x53, 0x4B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QuietLog quiet;
    EXPECT_FALSE(Decode(*NewArchive().Get(), bytes));
}

// Fixes every byte of a small file, so a change of field order, width or byte order fails here
// even if encoder and decoder still agree with each other.
TEST(ArchiveTest, RecordLayoutAndLittleEndianTypes)
{
    Handle<Archive> archive = NewArchive();
    archive->Add('GOBJ', -1, "abc", 3, true);
    archive->Add('NAME', 0, "12345678", 8, true);
    const Bytes bytes = Encode(*archive.Get());
    // The header takes 16 bytes and two records 64; "abc" is padded from 3 to 8 bytes, and the
    // eight digits need no padding.
    ASSERT_EQ(bytes.size(), 16u + 64u + 8u + 8u);
    EXPECT_EQ(Word(bytes, 8), 2u);
    EXPECT_EQ(Word(bytes, 12), 0u);

    // A record holds type, index, parent and a fill word of four bytes each, then offset and
    // length of eight bytes each. The type is stored as a little-endian number, so 'GOBJ' appears
    // as the bytes J, B, O, G; the parent of -1 appears as four 0xFF.
    const Bytes root(bytes.begin() + 16, bytes.begin() + 48);
    const Bytes expectedRoot = {0x4A, 0x42, 0x4F, 0x47, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xEF, 0xEF, 0xEF,
                                0,    0,    0,    0,    0, 0, 0, 0, 3,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(root, expectedRoot);
    // The second record starts at 16 + 32 = 48. Its index is 1 and its parent 0, and its block
    // begins at offset 8, right after the padding of the first.
    EXPECT_EQ(Word(bytes, 48), uint32_t('NAME'));
    EXPECT_EQ(Word(bytes, 52), 1u);
    EXPECT_EQ(Word(bytes, 56), 0u);
    EXPECT_EQ(Word(bytes, 60), 0xEFEFEFEFu);
    EXPECT_EQ(Quad(bytes, 64), 8u);
    EXPECT_EQ(Quad(bytes, 72), 8u);
    const Bytes data(bytes.begin() + 80, bytes.end());
    EXPECT_EQ(data, (Bytes{'a', 'b', 'c', 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, '1', '2', '3', '4', '5', '6', '7', '8'}));
}

TEST(ArchiveTest, BlocksArePaddedWithFillBytesToEightAndEmptyBlocksTakeNoRoom)
{
    struct Case {
        size_t length;
        size_t fill;
    };
    // Fill is what brings a length up to the next multiple of eight: 9 needs 7 to reach 16, while
    // 8 and 0 need none.
    const Case cases[] = {{1, 7}, {7, 1}, {8, 0}, {9, 7}, {16, 0}, {0, 0}};
    const Bytes payload(16, 0x11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Archive::ComputePadding(c.length), c.fill);
        Handle<Archive> archive = NewArchive();
        archive->Add('BLCK', -1, payload.data(), c.length, true);
        // A second block makes the padding visible, since its offset and first byte show where the
        // block before it really ended.
        archive->Add('NEXT', -1, "n", 1, true);
        const Bytes bytes = Encode(*archive.Get());
        const size_t dataArea = DataAreaOf(bytes);
        // The closing 8 is the second block itself, one byte and seven of fill.
        EXPECT_EQ(bytes.size(), dataArea + c.length + c.fill + 8);
        // Offsets count from the start of the data area and not of the file. With a length of 9
        // the second block has offset 16.
        EXPECT_EQ(Quad(bytes, RecordAt(1) + 16), c.length + c.fill);  // next block's offset
        for (size_t i = 0; i < c.fill; ++i) {
            EXPECT_EQ(bytes[dataArea + c.length + i], 0xEF);
        }
        EXPECT_EQ(bytes[dataArea + c.length + c.fill], 'n');
    }
}

TEST_F(ArchiveTree, EncodeThenDecodeGivesTheSameTreeWithoutCopying)
{
    const Bytes bytes = Encode(*mArchive.Get());
    // One term for each block after the header and table: lengths 5, 8, 5, 0, 12, 15, 16 and 0
    // rounded up to eights. They add up to 72, and the whole file to 344 bytes.
    EXPECT_EQ(bytes.size(), 16u + 32u * 8u + 8u + 8u + 8u + 0u + 16u + 16u + 16u + 0u);

    Handle<Archive> decoded = NewArchive();
    KS::ByteBuffer copy = KS::ByteBuffer::CopyOf(bytes.data(), bytes.size());
    // The address is taken before the move, because afterwards the buffer belongs to the archive.
    // Entries must point into this same memory for the decode to count as free of copies.
    const uint8_t* buffer = copy.Data();
    ASSERT_TRUE(decoded->DecodeBuffer(std::move(copy)));
    ExpectSameEntries(*mArchive.Get(), *decoded.Get());
    for (int32_t i = 0; i < decoded->GetEntryCount(); ++i) {
        const uint8_t* data = static_cast<const uint8_t*>(decoded->Get(i));
        // The upper bound is included because the last entry is empty and its offset of 72 points
        // just past the final byte.
        EXPECT_TRUE(data >= buffer && data <= buffer + bytes.size()) << "entry " << i << " was copied";
    }
    // Encoding a decoded archive must give back the identical file, padding and all.
    EXPECT_EQ(Encode(*decoded.Get()), bytes);
}

TEST_F(ArchiveTree, ABorrowedBufferIsCopiedSoTheArchiveOutlivesIt)
{
    Bytes bytes = Encode(*mArchive.Get());
    Handle<Archive> decoded = NewArchive();
    ASSERT_TRUE(decoded->DecodeBuffer(KS::ByteBuffer::Borrow(bytes.data(), bytes.size())));
    const Bytes original = bytes;
    // The lender reuses its bytes: nothing the archive holds may change with them.
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    // Clearing alone would keep the storage; asking the vector to shrink lets it be freed, so a
    // pointer still leading there can show up under a sanitizer.
    bytes.clear();
    bytes.shrink_to_fit();
    ExpectSameEntries(*mArchive.Get(), *decoded.Get());
    EXPECT_EQ(Encode(*decoded.Get()), original);
}

TEST_F(ArchiveTree, QueriesByTypeCountEveryDepth)
{
    // Searches by type ignore the tree and run in entry order: the names are entries 2 and 5, so
    // number 1 of them is entry 5. A number below zero or past the last match gives -1, or null
    // from the call that returns data.
    EXPECT_EQ(mArchive->GetCount('GOBJ'), 2);
    EXPECT_EQ(mArchive->GetCount('NAME'), 2);
    EXPECT_EQ(mArchive->GetCount('NONE'), 0);
    EXPECT_EQ(mArchive->GetID('NAME', 1), 5);
    EXPECT_EQ(mArchive->FindEntryIndex('NAME', 0), 2);
    EXPECT_EQ(mArchive->GetID('NAME', 2), -1);
    EXPECT_EQ(mArchive->GetID('NAME', -1), -1);
    EXPECT_STREQ(static_cast<const char*>(mArchive->GetAtIndex('NAME', 1)), "a longer name!");
    EXPECT_EQ(mArchive->GetAtIndex('NAME', 2), nullptr);
    EXPECT_EQ(mArchive->GetIDs('NAME'), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(mArchive->GetIDs('NONE'), std::vector<int32_t>{});
}

TEST_F(ArchiveTree, TreeQueriesAndOutOfRangeArguments)
{
    // Parent -1 stands for the root level, whose children are entries 0, 6 and 7. An id that names
    // no entry has no children, and a child number past the end gives -1 for both id and type.
    EXPECT_EQ(mArchive->GetChildCount(-1), 3);
    EXPECT_EQ(mArchive->GetChildCount(0), 2);
    EXPECT_EQ(mArchive->GetChildCount(2), 0);
    EXPECT_EQ(mArchive->GetChildCount(99), 0);
    EXPECT_EQ(mArchive->GetChildID(-1, 1), 6);
    EXPECT_EQ(mArchive->GetChildType(-1, 2), int32_t('EMPT'));
    EXPECT_EQ(mArchive->GetChildID(-1, 3), -1);
    EXPECT_EQ(mArchive->GetChildType(-1, 3), -1);
    EXPECT_EQ(mArchive->GetChildID(1, 5), -1);
    EXPECT_EQ(mArchive->FindChildIDByType('NAME', 4), 5);
    EXPECT_EQ(mArchive->FindChildIDByType('EMPT', 1), 3);
    EXPECT_EQ(mArchive->FindChildIDByType('NAME', 0), -1);  // children only, not grandchildren
    EXPECT_EQ(mArchive->FindChildIDByType('VRDB', -1), 6);
    EXPECT_EQ(mArchive->FindChildIDByType('NAME', 99), -1);
    EXPECT_EQ(mArchive->Get(-1), nullptr);
    EXPECT_EQ(mArchive->Get(8), nullptr);
    EXPECT_EQ(mArchive->GetByID(-1), nullptr);
    EXPECT_EQ(mArchive->GetLength(8), 0u);
    EXPECT_EQ(mArchive->GetLength(5), 15u);
    // A missing field reads as absent all the way down.
    EXPECT_EQ(mArchive->GetByID(mArchive->FindChildIDByType('MISS', 1)), nullptr);
}

TEST_F(ArchiveTree, AddRefusesParentsThatNameNoEntryAndDataThatIsNotThere)
{
    QuietLog quiet;
    // The new entry would itself get id 8, so parent 8 does not exist yet. A parent must already
    // be in the archive, which is why a parent's id is always lower than its child's.
    EXPECT_EQ(mArchive->Add('BAD!', 8, "x", 1, true), -1);
    // Null data is refused only together with a length; the fixture adds a null block of length 0
    // without trouble.
    EXPECT_EQ(mArchive->Add('BAD!', 1, nullptr, 4, true), -1);
    EXPECT_EQ(mArchive->GetEntryCount(), 8);
    // A refused Add uses up no id, so the next accepted entry is still number 8.
    EXPECT_EQ(mArchive->Add('GOOD', 7, "x", 1, true), 8);
    EXPECT_EQ(mArchive->GetChildID(7, 0), 8);
}

TEST_F(ArchiveTree, DecodingIntoAFilledArchiveReplacesItsEntries)
{
    Handle<Archive> other = NewArchive();
    other->Add('ONLY', -1, "1234", 4, true);
    const Bytes small = Encode(*other.Get());
    // The first decode turns the built tree into a decoded one and the second replaces that, so
    // both kinds of earlier content must go completely.
    ASSERT_TRUE(Decode(*mArchive.Get(), Encode(*mArchive.Get())));
    ASSERT_TRUE(Decode(*mArchive.Get(), small));
    EXPECT_EQ(mArchive->GetEntryCount(), 1);
    EXPECT_EQ(Encode(*mArchive.Get()), small);
}

TEST_F(ArchiveTree, ADecodedArchiveTakesMoreEntriesUnderOldAndNewParents)
{
    const Bytes bytes = Encode(*mArchive.Get());
    Handle<Archive> decoded = NewArchive();
    ASSERT_TRUE(Decode(*decoded.Get(), bytes));
    // The same additions to the built tree and to the decoded one.
    for (Archive* archive : {mArchive.Get(), decoded.Get()}) {
        // Ids continue after the decoded entries. Entry 8 goes under an old parent, 9 under the
        // one just added and 10 at the root, which covers each way the child lists can grow.
        const int32_t name = archive->Add('NAME', 1, "third", 6, true);
        ASSERT_EQ(name, 8);
        ASSERT_EQ(archive->Add('DEEP', name, mNumbers, 4, false), 9);
        ASSERT_EQ(archive->AddMarker('LAST', -1), 10);
    }
    ExpectSameEntries(*mArchive.Get(), *decoded.Get());
    // Entry 1 already had children 2 and 3, so the new one comes third in its list.
    EXPECT_EQ(decoded->GetChildID(1, 2), 8);
    EXPECT_EQ(decoded->FindChildIDByType('DEEP', 8), 9);
    EXPECT_EQ(Encode(*decoded.Get()), Encode(*mArchive.Get()));
}

TEST(ArchiveTest, PlainLocalArchiveFollowsInitAndShutdown)
{
    // Without the object tracker the caller brackets the use itself: Init before the first Add,
    // Shutdown at the end, which drops the entries.
    Archive archive;
    archive.Init();
    archive.Add('LOCL', -1, "bytes", 5, true);
    // The encoding is finished before the decode starts, so the archive can be fed its own bytes.
    EXPECT_TRUE(Decode(archive, Encode(archive)));
    EXPECT_EQ(archive.GetCount('LOCL'), 1);
    archive.Shutdown();
    EXPECT_EQ(archive.GetEntryCount(), 0);
}

// Writes one field of the encoded tree; the tree's records start at 16.
struct Damage {
    const char* name;
    // Edits a fresh copy of the good bytes, and may also change their size.
    std::function<void(Bytes&)> apply;
    bool decodes;
    // Records are checked in order and those before the first bad one stay, so a fault in record 4
    // leaves 4 entries. A fault in the header or in the size of the table leaves none.
    int32_t entriesKept;
};

// Overwrites four bytes in place and never grows the buffer, so the position must leave room for
// them.
void SetWord(Bytes& bytes, size_t at, uint32_t value)
{
    KS::StoreLittleEndian32(bytes.data() + at, value);
}

void SetQuad(Bytes& bytes, size_t at, uint64_t value)
{
    KS::StoreLittleEndian64(bytes.data() + at, value);
}

TEST_F(ArchiveTree, DamagedBuffersAreRefusedAndKeepWhatWasReadBefore)
{
    const Bytes good = Encode(*mArchive.Get());
    // 72 bytes for this tree, the limit that offset plus length of a block may reach but not pass.
    const uint64_t dataSize = good.size() - DataAreaOf(good);
    const size_t fourth = RecordAt(3);  // 'EMPT', empty
    const size_t fifth = RecordAt(4);   // 'GOBJ', 12 bytes under entry 0
    const size_t seventh = RecordAt(6); // 'VRDB', the block that ends the data area
    // The wrapping cases need a check that cannot overflow. Record 4 has offset 24, and with a
    // length of 2^64 - 8 the plain 64-bit sum would be 16, which looks well inside 72. At the
    // exact limit, the VRDB block at 56 with 16 bytes ends at 72 and fits, while 17 bytes do not.
    // An entry may not name itself or a later one as parent, which rules out cycles.
    const std::vector<Damage> cases = {
        {"header only", [](Bytes& b) { b.resize(16); }, false, 0},
        {"shorter than a header", [](Bytes& b) { b.resize(5); }, false, 0},
        {"nothing at all", [](Bytes& b) { b.clear(); }, false, 0},
        {"wrong magic", [](Bytes& b) { b[0] = 'X'; }, false, 0},
        {"magic in the wrong byte order", [](Bytes& b) { SetWord(b, 0, 0x5241534Bu); }, false, 0},
        {"version 2", [](Bytes& b) { SetWord(b, 4, 2); }, false, 0},
        {"version 0 reads alike", [](Bytes& b) { SetWord(b, 4, 0); }, true, 8},
        {"negative version reads alike", [](Bytes& b) { SetWord(b, 4, 0xFFFFFFFFu); }, true, 8},
        {"no entries", [](Bytes& b) { SetWord(b, 8, 0); }, true, 0},
        // One flipped bit must not turn a scene into a valid empty one.
        {"most negative count", [](Bytes& b) { SetWord(b, 8, 0x80000000u); }, false, 0},
        {"count of -1", [](Bytes& b) { SetWord(b, 8, 0xFFFFFFFFu); }, false, 0},
        {"table past the end", [](Bytes& b) { SetWord(b, 8, 1000); }, false, 0},
        {"largest count", [](Bytes& b) { SetWord(b, 8, 0x7FFFFFFFu); }, false, 0},
        {"table cut short", [](Bytes& b) { b.resize(RecordAt(7) + 31); }, false, 0},
        {"last block one byte past the end", [=](Bytes& b) { SetQuad(b, seventh + 24, 16 + 1); }, false, 6},
        {"last block cut off", [=](Bytes& b) { b.resize(b.size() - 1); }, false, 6},
        {"offset past the end", [=](Bytes& b) { SetQuad(b, fifth + 16, dataSize + 1); }, false, 4},
        {"empty block at the very end", [=](Bytes& b) { SetQuad(b, fourth + 16, dataSize); }, true, 8},
        {"length that wraps", [=](Bytes& b) { SetQuad(b, fifth + 24, ~uint64_t(0) - 7); }, false, 4},
        {"offset that wraps", [=](Bytes& b) { SetQuad(b, fifth + 16, ~uint64_t(0) - 7); }, false, 4},
        {"parent is itself", [=](Bytes& b) { SetWord(b, fifth + 8, 4); }, false, 4},
        {"parent is later", [=](Bytes& b) { SetWord(b, fifth + 8, 6); }, false, 4},
        {"parent far past the end", [=](Bytes& b) { SetWord(b, fifth + 8, 0x7FFFFFFFu); }, false, 4},
        {"wrong index fields", [](Bytes& b) { for (int i = 0; i < 8; ++i) SetWord(b, RecordAt(i) + 4, 77); }, true, 8},
        {"zero count with one more byte", [](Bytes& b) { SetWord(b, 8, 0); b.resize(17); }, true, 0},
    };
    QuietLog quiet;
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        c.apply(bytes);
        Handle<Archive> archive = NewArchive();
        EXPECT_EQ(Decode(*archive.Get(), bytes), c.decodes);
        EXPECT_EQ(archive->GetEntryCount(), c.entriesKept);
        // What was kept is a sound archive of its own.
        Handle<Archive> again = NewArchive();
        // With nothing kept the second encoding is a bare header, which decoding refuses; any
        // other outcome must decode again, even after a refusal partway.
        ASSERT_EQ(Decode(*again.Get(), Encode(*archive.Get())), c.entriesKept > 0);
        ExpectSameEntries(*archive.Get(), *again.Get());
    }
    // A buffer that was never given any bytes is refused like an emptied one.
    Handle<Archive> archive = NewArchive();
    EXPECT_FALSE(archive->DecodeBuffer(KS::ByteBuffer()));
}

TEST(ArchiveTest, RootEntriesKeepTheirStoredNegativeParent)
{
    Handle<Archive> archive = NewArchive();
    archive->Add('ROOT', -5, "a", 1, true);
    archive->Add('ROOT', -1, "b", 1, true);
    // For counting children, every negative parent means the root level, so both entries are found
    // under -1.
    EXPECT_EQ(archive->GetChildCount(-1), 2);
    EXPECT_EQ(archive->FindChildIDByType('ROOT', -1), 1);
    // The search by type compares the stored parent exactly, so -5 and -1 find different entries.
    // The round trip below shows that the stored value is written out unchanged.
    EXPECT_EQ(archive->FindChildIDByType('ROOT', -5), 0);

    Handle<Archive> decoded = NewArchive();
    ASSERT_TRUE(Decode(*decoded.Get(), Encode(*archive.Get())));
    EXPECT_EQ(decoded->FindChildIDByType('ROOT', -1), 1);
    EXPECT_EQ(decoded->FindChildIDByType('ROOT', -5), 0);
}

// A record and what it holds, as writers lay them out, form one run; the run
// ends at the first entry that descends from something before it.
TEST(ArchiveTest, TheDescendantsOfAnEntryEndWhereAnEntryOfAnotherBegins)
{
    Handle<Archive> archive = NewArchive();
    const int32_t first = archive->AddMarker('GOBJ', -1);            // 0
    const int32_t info = archive->AddMarker('INFO', first);          // 1
    archive->AddMarker('POSX', info);                                // 2
    archive->AddMarker('GCNM', first);                               // 3
    const int32_t second = archive->AddMarker('GOBJ', -1);           // 4
    archive->AddMarker('GCNM', second);                              // 5
    archive->AddMarker('GCLM', first);                               // 6: the first's again, laid out late
    // Entry 7 follows the late one, so the run of entry 6 has something after it to stop at.
    archive->AddMarker('GOBJ', -1);                                  // 7
    const struct {
        int32_t entry;
        // The end is one past the last entry of the run. Entry 0 ends at 4, where another root
        // begins, even though entry 6 is its child too; entry 4 ends at 6 for that same late
        // child. An entry without descendants ends at its own id plus one, and an id outside the
        // archive gives -1.
        int32_t end;
    } cases[] = {{first, 4}, {info, 3}, {2, 3}, {second, 6}, {6, 7}, {7, 8}, {8, -1}, {-1, -1}};
    Handle<Archive> decoded = NewArchive();
    ASSERT_TRUE(Decode(*decoded.Get(), Encode(*archive.Get())));
    // Built and decoded archives must answer alike.
    for (const Archive* form : {archive.Get(), decoded.Get()}) {
        for (const auto& test : cases) {
            EXPECT_EQ(form->GetDescendantsEnd(test.entry), test.end) << "entry " << test.entry;
        }
        EXPECT_EQ(form->GetType(info), int32_t('INFO'));
        EXPECT_EQ(form->GetType(8), -1);
    }
}

// The bytes decoded into a new archive, whose owner allows letting go or not.
Handle<Archive> DecodedArchive(const Bytes& bytes, bool allowLettingGo)
{
    Handle<Archive> archive = NewArchive();
    EXPECT_TRUE(Decode(*archive.Get(), bytes));
    // Permission is given once the bytes are in; without it the letting-go calls must change
    // nothing, which the tests run as their second case.
    if (allowLettingGo) {
        archive->AllowLettingGo();
    }
    return archive;
}

// Letting entries go changes nothing of the others, and whatever is read of
// the ones let go stays inside what they held; an archive whose owner did not
// allow it keeps everything.
TEST(ArchiveTest, EntriesLetGoLeaveEveryOtherEntryAsItWas)
{
    // Many pages of records and blocks, with blocks of uneven lengths.
    Handle<Archive> source = NewArchive();
    std::vector<uint8_t> block(300);
    for (int32_t i = 0; i < 3000; ++i) {
        std::fill(block.begin(), block.end(), uint8_t(i * 7 + 1));
        // Every third entry is a root and the two after it are its children: 4 and 5 both get
        // parent 3.
        const int32_t parent = i % 3 == 0 ? -1 : i - i % 3;
        // The block is refilled on each pass, so the archive has to copy it. The fill value
        // depends on the id, which lets a block read from the wrong place be noticed.
        source->Add('BLOK', parent, block.data(), size_t(i % 300) + 1, true);
    }
    const Bytes bytes = Encode(*source.Get());
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        Handle<Archive> archive = DecodedArchive(bytes, allowed);
        ASSERT_EQ(archive->GetEntryCount(), source->GetEntryCount());
        EXPECT_EQ(archive->MayLetGo(), allowed);
        // The range is half open, so 600 goes and 2400 stays. Both are multiples of three, which
        // keeps parents and their children on the same side.
        const int32_t begin = 600;
        const int32_t end = 2400;
        archive->LetGo(begin, end);
        archive->LetGo(end, 10000);  // past the last entry: nothing
        size_t gone = 0;
        for (int32_t i = 0; i < source->GetEntryCount(); ++i) {
            const size_t length = source->GetLength(i);
            // Entries outside the range must read byte for byte as before, also where they share a
            // page with ones let go.
            const bool kept = !allowed || i < begin || i >= end;
            if (kept) {
                ASSERT_EQ(archive->GetLength(i), length) << i;
                ASSERT_EQ(std::memcmp(archive->Get(i), source->Get(i), length), 0) << i;
                continue;
            }
            // Read as before or as nothing, never a block from elsewhere.
            const size_t read = archive->GetLength(i);
            const auto* payload = static_cast<const uint8_t*>(archive->Get(i));
            ASSERT_TRUE(read == 0 || read == length) << i;
            // A block may have lost some of its pages while its record still reads, so zeros are
            // accepted beside the entry's own fill value, and nothing else.
            ASSERT_TRUE(read == 0 || std::all_of(payload, payload + read, [&](uint8_t b) {
                            return b == 0 || b == uint8_t(i * 7 + 1);
                        })) << i;
            gone += read == 0 ? 1 : 0;
        }
        // The tree itself is the archive's own and stays.
        EXPECT_EQ(archive->GetChildCount(-1), source->GetChildCount(-1));
        // The children of 600 are 601 and 602, so the lookup still works for a parent whose own
        // record was let go.
        EXPECT_EQ(archive->GetChildID(begin, 1), begin + 2);
        // Memory goes back in whole pages, so entries near the ends of the range may still read.
        // The test therefore asks for some losses and not for all; without permission there must
        // be none.
        EXPECT_EQ(gone > 0, allowed) << "whole pages of the records let go read as empty";
    }
}

// Thousands of entries over many pages, blocks of uneven lengths, three to a
// parent: a root, its child and that child's child.
Handle<Archive> ManyEntries(int32_t count)
{
    Handle<Archive> source = NewArchive();
    std::vector<uint8_t> block(300);
    for (int32_t i = 0; i < count; ++i) {
        std::fill(block.begin(), block.end(), uint8_t(i * 7 + 1));
        // Each entry after a root hangs on the one before it: 3 is a root, 4 its child and 5 the
        // child of 4.
        const int32_t parent = i % 3 == 0 ? -1 : i - 1;
        source->Add(i % 3 == 0 ? 'ROOT' : 'BLOK', parent, block.data(), size_t(i % 300) + 1, true);
    }
    return source;
}

// Letting the index of entries go leaves every other entry its type and
// children; what is read of those let go never names an entry the archive lacks.
TEST(ArchiveTest, AnIndexLetGoLeavesEveryOtherEntryItsTypeAndChildren)
{
    // Far more entries than in the test above, because the index needs less room per entry and
    // must still cover whole pages inside the range.
    Handle<Archive> source = ManyEntries(30000);
    const Bytes bytes = Encode(*source.Get());
    const int32_t begin = 6000;
    const int32_t end = 24000;
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        Handle<Archive> archive = DecodedArchive(bytes, allowed);
        ASSERT_EQ(archive->GetEntryCount(), source->GetEntryCount());
        archive->LetIndexGo(begin, end);
        archive->LetIndexGo(end, 100000);  // past the last entry: nothing
        // A repeated call must neither fail nor bring anything back.
        archive->LetIndexGo(begin, end);   // again: what is gone stays gone
        size_t gone = 0;
        for (int32_t i = 0; i < source->GetEntryCount(); ++i) {
            const bool kept = !allowed || i < begin || i >= end;
            const int32_t type = archive->GetType(i);
            const std::span<const int32_t> children = archive->GetChildren(i);
            if (kept) {
                ASSERT_EQ(type, source->GetType(i)) << i;
                ASSERT_TRUE(std::ranges::equal(children, source->GetChildren(i))) << i;
                continue;
            }
            ASSERT_EQ(type, source->GetType(i)) << i << ": types stay for the searches by type";
            // Child ids of an entry let go may be incomplete, but each must still be in range, so
            // that code following them stays inside the archive.
            ASSERT_TRUE(std::ranges::all_of(children, [&](int32_t child) {
                return child >= 0 && child < source->GetEntryCount();
            })) << i;
            // Counts only entries that had children to lose; the last of each chain of three never
            // had one.
            gone += children.empty() && !source->GetChildren(i).empty() ? 1 : 0;
        }
        EXPECT_EQ(gone > 0, allowed) << "whole pages of the children let go read as none";
        // The records and blocks are not the index's: every entry still reads its bytes.
        for (int32_t i = begin; i < end; ++i) {
            // Letting the index go is separate from LetGo, so lengths inside the range are
            // unchanged.
            ASSERT_EQ(archive->GetLength(i), source->GetLength(i)) << i;
        }
        // A search by type finds every kept entry still, and none let go.
        const std::vector<int32_t> roots = archive->GetIDs('ROOT');
        // Both sides count only ids outside the range. Of the 10000 roots, 6000 lie from 6000 up
        // to 24000, so 4000 must be found.
        EXPECT_EQ(std::ranges::count_if(roots, [&](int32_t id) { return id < begin || id >= end; }),
                  std::ranges::count_if(source->GetIDs('ROOT'), [&](int32_t id) { return id < begin || id >= end; }));
    }
}

// An archive built by Add has no file bytes to give back.
TEST_F(ArchiveTree, AnArchiveBuiltByAddKeepsItsEntriesWhenLettingGo)
{
    // The copy is taken first, as it is what the archive is compared with after the call.
    Handle<Archive> copy = NewArchive();
    ASSERT_TRUE(Decode(*copy.Get(), Encode(*mArchive.Get())));
    mArchive->AllowLettingGo();
    // Permission alone is not enough: this archive never decoded a file, so even a range over all
    // entries must leave them intact.
    mArchive->LetGo(0, mArchive->GetEntryCount());
    ExpectSameEntries(*copy.Get(), *mArchive.Get());
}

TEST(ArchiveTest, CopyStringToArchiveAddsTheTerminator)
{
    Handle<Archive> archive = NewArchive();
    Handle<KS::StringObject> empty = KS::StringObject::CreateFromCString("", 0);
    Handle<KS::StringObject> path = KS::StringObject::CreateFromCString("Scenes/Main.sne", 0);
    const int32_t pathEntry = KS::CopyStringToArchive(archive, 'PATH', path, -1);
    ASSERT_GE(pathEntry, 0);
    path->Set("changed");  // the entry holds its own copy
    EXPECT_STREQ(static_cast<const char*>(archive->Get(pathEntry)), "Scenes/Main.sne");
    // The path has 15 characters, and the terminator makes 16, so the entry can be read as a C
    // string straight from the archive.
    EXPECT_EQ(archive->GetLength(pathEntry), 16u);
    const int32_t emptyEntry = KS::CopyStringToArchive(archive, 'EMPT', empty, pathEntry);
    EXPECT_EQ(archive->GetLength(emptyEntry), 1u);
    EXPECT_EQ(archive->GetChildID(pathEntry, 0), emptyEntry);
    EXPECT_EQ(archive->GetLength(KS::CopyStringToArchive(archive, 'TEXT', "abc", -1)), 4u);

    QuietLog quiet;
    // Refused calls return -1, including those with an invalid string handle, a null pointer or an
    // invalid archive handle. The count at the end shows that none of them added an entry.
    EXPECT_EQ(KS::CopyStringToArchive(archive, 'TEXT', "", -1), -1);
    EXPECT_EQ(KS::CopyStringToArchive(archive, 'TEXT', static_cast<const char*>(nullptr), -1), -1);
    EXPECT_EQ(KS::CopyStringToArchive(archive, 'TEXT', Handle<KS::StringObject>(), -1), -1);
    EXPECT_EQ(KS::CopyStringToArchive(Handle<Archive>(), 'TEXT', path, -1), -1);
    EXPECT_EQ(KS::CopyStringToArchive(Handle<Archive>(), 'TEXT', "abc", -1), -1);
    EXPECT_EQ(archive->GetEntryCount(), 3);
}

TEST_F(ArchiveTree, DumpShowsDepthTypeIndexAndSize)
{
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    // The dump takes its pool from the archive, so a pool other than 0 is needed to tell that
    // apart from a default.
    Handle<Archive> pooled = NewArchive(pool);
    ASSERT_TRUE(Decode(*pooled.Get(), Encode(*mArchive.Get())));
    Handle<KS::StringObject> dump = KS::DumpArchive(pooled);
    ASSERT_TRUE(dump.Valid());
    EXPECT_EQ(dump->GetPool(), pool);
    // One line per entry, parents before their children, with as many dashes as the entry is deep.
    // Sizes are the lengths given to Add, without padding.
    EXPECT_STREQ(dump->CString(),
                 "SCNE (0, size: 5)\n"
                 "- GOBJ (1, size: 8)\n"
                 "-- NAME (2, size: 5)\n"
                 "-- EMPT (3, size: 0)\n"
                 "- GOBJ (4, size: 12)\n"
                 "-- NAME (5, size: 15)\n"
                 "VRDB (6, size: 16)\n"
                 "EMPT (7, size: 0)\n");

    Handle<KS::StringObject> subtree = KS::StringObject::CreateFromCString("", 0);
    // Appends what lies under entry 4 but not entry 4 itself; the 2 is the depth at which its
    // children are shown, hence two dashes.
    KS::VisitNode(pooled, 4, 2, subtree);
    EXPECT_STREQ(subtree->CString(), "-- NAME (5, size: 15)\n");
}

// Reads every byte the archive hands out and walks every query, so that a
// pointer past the adopted buffer shows up under the sanitizers.
uint64_t Exercise(const Handle<Archive>& archive)
{
    // Adding everything up makes use of each byte that is read; the value itself means nothing.
    uint64_t sum = 0;
    // Starts one before the first id and ends one past the last, so both out-of-range ids go
    // through every query. The byte loop relies on a length of 0 wherever Get gives null.
    for (int32_t i = -1; i <= archive->GetEntryCount(); ++i) {
        const uint8_t* data = static_cast<const uint8_t*>(archive->Get(i));
        for (size_t b = 0; b < archive->GetLength(i); ++b) {
            sum += data[b];
        }
        for (int32_t n = 0; n < archive->GetChildCount(i); ++n) {
            sum += uint64_t(archive->GetChildID(i, n)) + uint64_t(archive->GetChildType(i, n));
        }
        sum += uint64_t(archive->FindChildIDByType('NAME', i));
    }
    sum += uint64_t(archive->GetCount('GOBJ')) + uint64_t(archive->GetID('NAME', 1));
    sum += KS::DumpArchive(archive)->Length();
    return sum;
}

TEST_F(ArchiveTree, ThousandsOfMutatedBuffersDecodeSafely)
{
    const Bytes good = Encode(*mArchive.Get());
    // Values at the edges of alignment, of signed and unsigned 32 and 64 bits, and of the file's
    // own size, where range checks are most likely to be off by one or to wrap.
    const uint64_t interesting[] = {0, 1, 7, 8, 15, 16, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, good.size(),
                                    good.size() + 1, uint64_t(1) << 63, ~uint64_t(0), ~uint64_t(0) - 7};
    // A fixed seed repeats the same buffers on each run, so the round number in a failure leads
    // back to the same bytes.
    std::mt19937 random(20240611u);
    // The limit must not be zero, since it is the divisor.
    auto below = [&](size_t limit) { return size_t(random() % limit); };
    QuietLog quiet;
    int decoded = 0;
    for (int round = 0; round < 6000; ++round) {
        Bytes bytes = good;
        // One to four changes on top of each other, so that faults also occur in combination.
        const int mutations = 1 + int(below(4));
        for (int m = 0; m < mutations; ++m) {
            switch (below(6)) {
            case 0: bytes[below(bytes.size())] ^= uint8_t(1u << below(8)); break;
            case 1: bytes[below(bytes.size())] = uint8_t(random()); break;
            case 2: {
                // Fields of the header and the records are 4-byte aligned.
                const size_t at = below(DataAreaOf(good) / 4) * 4;
                // Hits any header or record word: magic, version, count, type, index, parent, fill
                // or half of an offset or length.
                SetWord(bytes, at, uint32_t(interesting[below(std::size(interesting))]));
                break;
            }
            case 3: {
                // Picks one of the eight records and then its offset at 16 or its length at 24,
                // the two fields on which the block bounds depend.
                const size_t at = Archive::kHeaderSize + below(8) * Archive::kRecordSize + 16 + below(2) * 8;
                // Adds 0 to 2 to step just past an edge; the largest value wraps round to 0 or 1.
                SetQuad(bytes, at, interesting[below(std::size(interesting))] + below(3));
                break;
            }
            // Cuts the buffer to between one byte and its present size, so it never becomes empty.
            case 4: bytes.resize(below(bytes.size()) + 1); break;
            default: bytes.resize(bytes.size() + below(24), uint8_t(random())); break;
            }
            // Fewer than 272 bytes no longer hold the whole table, and another change to a record
            // could then write past the end of the test's own vector. The break ends the loop over
            // mutations, not the round.
            if (bytes.size() < RecordAt(8)) {
                break;  // later mutations assume the whole table is there
            }
        }
        SCOPED_TRACE(round);
        Handle<Archive> archive = NewArchive();
        decoded += Decode(*archive.Get(), bytes) ? 1 : 0;
        // Run after refusals too, because the entries read before the fault stay in the archive
        // and must be as readable as any others.
        Exercise(archive);
        Handle<Archive> again = NewArchive();
        // As with the chosen cases, whatever was kept must encode to a file that decodes to the
        // same tree, unless nothing was kept.
        ASSERT_EQ(Decode(*again.Get(), Encode(*archive.Get())), archive->GetEntryCount() > 0);
        ExpectSameEntries(*archive.Get(), *again.Get());
    }
    // The mutations must reach both outcomes, or the test proves little.
    EXPECT_GT(decoded, 100);
    // Together with the lower bound this demands more than 100 accepted and more than 100 refused
    // buffers out of 6000.
    EXPECT_LT(decoded, 5900);
}

} // namespace
