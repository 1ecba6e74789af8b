/*
 * Drives the pair of index and log file directly, without a manager above it. Appends are numbered
 * and placed by what the files hold at that moment, so two objects open on the same paths can take
 * turns without overwriting each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "core/DebugLogFiles.h"

namespace {

class DebugLogFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    std::string Index() const { return mFolder / "log.idx"; }
    std::string Log() const { return mFolder / "log.log"; }

    TempFolder mFolder;
};

TEST_F(DebugLogFilesTest, AppendsNumberRecordsFromTheIndexThatIsOnDisk)
{
    KS::DebugLogFiles first;
    KS::DebugLogFiles second;
    ASSERT_TRUE(first.Open(Index().c_str(), Log().c_str()));
    ASSERT_TRUE(second.Open(Index().c_str(), Log().c_str()));
    EXPECT_EQ(first.Append("one\n", 4, 17), 0);
    EXPECT_EQ(second.Append("two!\n", 5, 3), 1);
    // This object's own last line ended at offset 4, yet the new one must land at 4 + 5 = 9 as
    // record 2, behind the other object's line.
    EXPECT_EQ(first.Append("three\n", 6, 16), 2);
    EXPECT_EQ(second.GetRecordCount(), 3u);

    KS::DebugLogFiles::Record records[4];
    // There is room for four records but only three exist; the result tells how many were filled.
    ASSERT_EQ(first.ReadRecords(0, records, 4), 3u);
    EXPECT_EQ(records[1].offset, 4);
    EXPECT_EQ(records[1].length, 5u);
    EXPECT_EQ(records[1].tag, 3u);
    EXPECT_EQ(records[2].offset, 9);
    char text[KS::DebugLogFiles::kMaxLineLength];
    // The stored length of 6 includes the line break, which the text read back leaves out.
    EXPECT_EQ(second.ReadText(records[2], text), 5u);
    EXPECT_STREQ(text, "three");
    EXPECT_FALSE(first.ReadRecord(3, &records[0]));
    // A record number this large has a byte position that does not fit in 64 bits; it must fail
    // like any other number past the end.
    EXPECT_FALSE(first.ReadRecord(UINT64_MAX, &records[0]));
    EXPECT_EQ(first.Append("", 0, 1), -1);
}

TEST_F(DebugLogFilesTest, OpenFailsWhole)
{
    KS::DebugLogFiles files;
    // The index path is usable but the log's folder does not exist. One failing file must leave
    // the object closed, so later calls answer -1 and 0.
    std::string missing = mFolder / "missing/log.log";
    EXPECT_FALSE(files.Open(Index().c_str(), missing.c_str()));
    EXPECT_FALSE(files.IsOpen());
    EXPECT_EQ(files.Append("lost\n", 5, 17), -1);
    EXPECT_EQ(files.GetRecordCount(), 0u);

    // Truncate makes the file, and empties one with content.
    KS::DebugLogFiles::Truncate(Log().c_str());
    EXPECT_EQ(std::filesystem::file_size(Log()), 0u);
    ASSERT_TRUE(files.Open(Index().c_str(), Log().c_str()));
    files.Append("kept\n", 5, 17);
    files.Close();
    KS::DebugLogFiles::Truncate(Log().c_str());
    EXPECT_EQ(std::filesystem::file_size(Log()), 0u);
}

} // namespace
