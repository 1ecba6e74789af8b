/*
 * Checks the archive form of a list database, both as written and as read back. Two tests fill the
 * fixture's database, serialize it, inspect the entries and then load them into a new database
 * through ReadBack. The others read archives put together by hand, or no archive at all, to fix
 * what happens to malformed, repeated and absent entries. Cells precede the row entry that closes
 * them, so the order of child entries carries meaning.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/ByteOrder.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/ListArchive.h"
#include "data/ListDatabase.h"
#include "data/ListTestSupport.h"
#include "core/StringObject.h"

namespace {

using namespace ListTest;
using KS::Archive;

// The types of the children of an entry, in order, as four-character texts.
std::vector<std::string> ChildTypes(const Archive& archive, int32_t entry)
{
    std::vector<std::string> types;
    for (int32_t n = 0; n < archive.GetChildCount(entry); ++n) {
        int32_t type = archive.GetChildType(entry, n);
        // The first character sits in the highest byte, so shifting by 24, 16, 8 and 0 gives the
        // tag in reading order; the final 0 ends the text.
        char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        types.emplace_back(code);
    }
    return types;
}

std::string Payload(const Archive& archive, int32_t entry)
{
    // Built from the stored length, not up to a NUL, so that terminators count: the name "Scores"
    // has a payload of 7 bytes.
    return std::string(static_cast<const char*>(archive.Get(entry)), archive.GetLength(entry));
}

class ListArchiveTest : public ListFixture {
protected:
    ListArchiveTest() : ListFixture(NewPool()) {}

    Handle<Archive> NewArchive() const
    {
        return Handle<Archive>(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(mPool));
    }
    Handle<Archive> RoundTrip(const Handle<Archive>& archive) const { return ReencodeArchive(archive, mPool); }
    Handle<ListDatabase> ReadBack(const Handle<Archive>& archive) const
    {
        // A new database makes sure that whatever the test finds came out of the archive, not from
        // lists left in mDatabase.
        Handle<ListDatabase> read(KS::ObjectTracker::GetInstance()->CreateObject<ListDatabase>(mPool));
        read->Deserialize(RoundTrip(archive), -1, Handle<KS::GameObject>());
        return read;
    }
};

TEST_F(ListArchiveTest, AListIsWrittenInTheDocumentedEntryOrder)
{
    MakeList(1, {{"1", "a"}});
    mDatabase->SetListName(1, "Scores");
    // The empty middle name must still be written, otherwise "C" would come back as column 1
    // instead of 2.
    const char* names[] = {"A", "", "C"};
    mDatabase->SetColumnNameList(1, names, 3);
    Handle<Archive> archive = NewArchive();
    int32_t lists = mDatabase->Serialize(archive, -1, false);
    // The result is the index of the entry that holds the lists, and later lookups depend on it.
    ASSERT_GE(lists, 0);
    EXPECT_EQ(Payload(*archive, lists), std::string(1, '\0'));
    ASSERT_EQ(archive->GetChildCount(lists), 1);
    int32_t entry = archive->GetChildID(lists, 0);
    // A list entry's payload is its id as 8 bytes, little endian whatever the host.
    EXPECT_EQ(KS::LoadLittleEndian64(static_cast<const uint8_t*>(archive->Get(entry))), 1u);
    // The single row {1, "a"} gives LVAL for the number, LSTR for the text and LROW to close it;
    // the three LCNI are the column names.
    EXPECT_EQ(ChildTypes(*archive, entry),
              (std::vector<std::string>{"LNAM", "LVAL", "LSTR", "LROW", "LFNH", "LCNI", "LCNI", "LCNI"}));
    EXPECT_EQ(Payload(*archive, archive->GetChildID(entry, 0)), std::string("Scores", 7));
    EXPECT_EQ(archive->GetLength(archive->GetChildID(entry, 1)), 16u);
    EXPECT_EQ(Payload(*archive, archive->GetChildID(entry, 4)), std::string(1, '\0'));
    EXPECT_EQ(Payload(*archive, archive->GetChildID(entry, 6)), std::string(1, '\0'));

    Handle<ListDatabase> read = ReadBack(archive);
    EXPECT_STREQ(read->GetListName(1), "Scores");
    int32_t count = 0;
    const char* const* columns = read->GetColumnNameList(1, &count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(columns[1], "");
    EXPECT_STREQ(columns[2], "C");
    EXPECT_EQ(read->GetListRowCount(1), 1);
    EXPECT_EQ(read->Get(1, 0, 0).value.Get(mPool), 1.0);
    EXPECT_STREQ(read->Get(1, 0, 1).text->CString(), "a");
}

TEST_F(ListArchiveTest, FoldersUnnamedListsEmptyRowsAndTheHeaderFlagRoundTrip)
{
    MakeList(7, {{"x"}, {""}, {"y", "2"}});
    mDatabase->SetListFirstRowIsHeader(7, true);
    MakeList(8, {});
    const uint64_t ids[] = {7, 0, 8};
    const char* names[] = {"Items", "Old", "Other"};
    mDatabase->Reorder(ids, names, 3);
    // Reorder has just named this list "Other", so the name is taken away directly to get an
    // unnamed one.
    mDatabase->GetList(8)->name = Handle<StringObject>();  // unnamed
    mDatabase->GetList(7)->columnNames.clear();

    Handle<Archive> archive = NewArchive();
    int32_t lists = mDatabase->Serialize(archive, -1, false);
    int32_t folder = archive->GetChildID(lists, 1);
    EXPECT_EQ(ChildTypes(*archive, folder), std::vector<std::string>{"LNAM"});
    // Without name, rows or column names only the header flag remains, written even when it is
    // false.
    EXPECT_EQ(ChildTypes(*archive, archive->GetChildID(lists, 2)), (std::vector<std::string>{"LFNH"}));

    Handle<ListDatabase> read = ReadBack(archive);
    std::vector<uint64_t> order;
    read->GetLists(order);
    EXPECT_EQ(order, (std::vector<uint64_t>{7, 0, 8}));
    EXPECT_STREQ(read->GetEmptyFolderName(1), "Old");
    // An unnamed list comes back with a null name, not an empty one.
    EXPECT_EQ(read->GetListName(8), nullptr);
    EXPECT_TRUE(read->GetList(7)->firstRowIsHeader);
    EXPECT_FALSE(read->GetList(8)->firstRowIsHeader);
    // The row without cells wrote an 'LROW' of its own but reads back as none.
    EXPECT_EQ(read->GetListRowCount(7), 2);
    // Row 1 is now {"y", "2"}, which was row 2 before the row without cells fell away.
    EXPECT_EQ(read->GetRowColumnCount(7, 1), 2);
}

TEST_F(ListArchiveTest, ReadingSkipsShortEntriesAndDropsCellsAfterTheLastRow)
{
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    int32_t lists = archive->Add(ListDatabase::kListsTag, -1, &zero, 1, true);
    // Four bytes can't hold the 8-byte id, so the entry is passed over without ending the read.
    uint8_t shortID[4] = {1, 2, 3, 4};
    archive->Add(ListDatabase::kEntryTag, lists, shortID, sizeof(shortID), true);  // skipped
    uint8_t id[8];
    KS::StoreLittleEndian64(id, 42);
    int32_t entry = archive->Add(ListDatabase::kEntryTag, lists, id, sizeof(id), true);
    uint8_t shortValue[10] = {};
    archive->Add(ListDatabase::kValueTag, entry, shortValue, sizeof(shortValue), true);  // skipped
    archive->Add(ListDatabase::kStringTag, entry, "unterminated", 12, true);             // no NUL
    archive->Add(ListDatabase::kRowTag, entry, &zero, 1, true);
    // No row entry follows this cell, so it belongs to no row and is lost.
    archive->Add(ListDatabase::kStringTag, entry, "dropped", 8, true);  // after the last row
    archive->Add(ListDatabase::kHeaderFlagTag, entry, nullptr, 0, true);  // empty: flag stays
    archive->Add(ListDatabase::kColumnNameTag, entry, nullptr, 0, true);
    // The first entry with id 42 wins; the repeat neither replaces its rows nor adds a second
    // place in the order.
    archive->Add(ListDatabase::kEntryTag, lists, id, sizeof(id), true);  // the same id again: skipped
    archive->Add(ListDatabase::kEntryTag, lists, std::vector<uint8_t>(8, 0).data(), 8, true);  // folder without path

    // Gives the database earlier content, which reading must replace. Take then drops the creation
    // event, so the check after Deserialize sees only what reading itself tells.
    mDatabase->CreateListWithID(5);
    mObserver.Take();
    mDatabase->Deserialize(RoundTrip(archive), -1, Handle<KS::GameObject>());
    EXPECT_TRUE(mObserver.Take().empty());
    EXPECT_EQ(mDatabase->GetList(5), nullptr);
    std::vector<uint64_t> order;
    mDatabase->GetLists(order);
    EXPECT_EQ(order, (std::vector<uint64_t>{42, 0}));
    // One row with one cell: the short value left no cell behind, and the text without a NUL is
    // read to its stored length of 12.
    EXPECT_EQ(Render(42), std::vector<std::string>{"unterminated"});
    EXPECT_FALSE(mDatabase->GetList(42)->firstRowIsHeader);
    EXPECT_EQ(mDatabase->GetHeaderColumnCount(42), 1);
    EXPECT_STREQ(mDatabase->GetEmptyFolderName(1), "");
}

TEST_F(ListArchiveTest, AnArchiveWithoutListsGivesAnEmptyDatabase)
{
    MakeList(1, {{"a"}});
    Handle<Archive> archive = NewArchive();
    // The archive has an entry, but none with the lists' tag.
    archive->Add('VRDB', -1, "x", 1, true);
    mDatabase->Deserialize(archive, -1, Handle<KS::GameObject>());
    EXPECT_EQ(mDatabase->GetList(1), nullptr);
    // A null archive is accepted for reading, and for writing it gives -1 as the entry index.
    mDatabase->Deserialize(Handle<Archive>(), -1, Handle<KS::GameObject>());
    EXPECT_EQ(mDatabase->Serialize(Handle<Archive>(), -1, false), -1);
}

} // namespace
