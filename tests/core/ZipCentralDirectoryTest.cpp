/*
 * Builds small archives with libzip and reads their central directory with the code under test,
 * then changes one record and reads it back both ways. MakeZip must run before ReadRecords, which
 * opens the file at mZip anew on each call. Since libzip writes the archive and checks the change,
 * the reader and writer are not only tested against each other.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <vector>

#include "core/PosixFile.h"
#include "core/TempFolder.h"
#include "core/ZipCentralDirectory.h"

namespace {

class ZipCentralDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_FALSE(mTemp.Path().empty());
        mZip = mTemp.Path() + "/test.zip";
    }

    // Two entries and an archive comment, which moves the end record away from the file's end.
    void MakeZip(const std::string& comment)
    {
        // ZIP_TRUNCATE drops the entries of an earlier call, so a test may call this repeatedly on
        // the same path.
        int code = 0;
        zip_t* archive = zip_open(mZip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        const char* names[] = {"first.txt", "folder/second.bin"};
        for (zip_uint32_t index = 0; index < 2; ++index) {
            // Each entry holds the first 5 bytes of its own name. The last argument 0 tells libzip
            // not to free the buffer, which is a string literal and still there when zip_close
            // reads it.
            zip_source_t* data = zip_source_buffer(archive, names[index], 5, 0);
            ASSERT_GE(zip_file_add(archive, names[index], data, 0), 0);
            // The Unix mode sits in the upper 16 bits. Adding the index gives 0100640 and 0100641,
            // so swapped records would show.
            ASSERT_EQ(zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (0100640u + index) << 16), 0);
        }
        ASSERT_EQ(zip_set_archive_comment(archive, comment.data(), zip_uint16_t(comment.size())), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }

    std::vector<KS::ZipCentralDirectory::Record> ReadRecords(bool* ok)
    {
        std::vector<KS::ZipCentralDirectory::Record> records;
        uint64_t size = 0;
        int file = KS::PosixFile::OpenRegularForReading(mZip.c_str(), &size);
        *ok = file >= 0 && KS::ZipCentralDirectory::Read(file, records);
        if (file >= 0) {
            KS::PosixFile::Close(file);
        }
        return records;
    }

    TempFolder mTemp;
    std::string mZip;
};

TEST_F(ZipCentralDirectoryTest, ReadsRecordsBehindAnyComment)
{
    // 65535 is the longest comment the format's 16-bit length field can state, so the end record
    // lies as far from the end of the file as it can.
    for (const std::string& comment : {std::string(), std::string("short"), std::string(65535, 'c')}) {
        MakeZip(comment);
        bool ok = false;
        std::vector<KS::ZipCentralDirectory::Record> records = ReadRecords(&ok);
        ASSERT_TRUE(ok) << comment.size();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "first.txt");
        EXPECT_EQ(records[1].name, "folder/second.bin");
        EXPECT_EQ(records[0].versionMadeBy >> 8, ZIP_OPSYS_UNIX);
        EXPECT_EQ(records[0].externalAttributes, 0100640u << 16);
        EXPECT_EQ(records[1].externalAttributes, 0100641u << 16);
        EXPECT_LT(records[0].offset, records[1].offset);
    }
}

TEST_F(ZipCentralDirectoryTest, WrittenAttributesReadBack)
{
    MakeZip("");
    bool ok = false;
    std::vector<KS::ZipCentralDirectory::Record> records = ReadRecords(&ok);
    ASSERT_TRUE(ok);
    // The upper byte is the system that made the entry, here 3, which libzip reports below.
    records[1].versionMadeBy = 0x0314;
    records[1].externalAttributes = 0x81ED0020u;
    int file = KS::PosixFile::OpenForUpdate(mZip.c_str());
    ASSERT_GE(file, 0);
    EXPECT_TRUE(KS::ZipCentralDirectory::WriteAttributes(file, records[1]));
    KS::PosixFile::Close(file);

    std::vector<KS::ZipCentralDirectory::Record> reread = ReadRecords(&ok);
    ASSERT_TRUE(ok);
    // The first record must be unchanged, which shows that the write hit only the record it was
    // given.
    EXPECT_EQ(reread[0].externalAttributes, records[0].externalAttributes);
    EXPECT_EQ(reread[1].versionMadeBy, 0x0314);
    EXPECT_EQ(reread[1].externalAttributes, 0x81ED0020u);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    int code = 0;
    // ZIP_CHECKCONS makes libzip refuse an archive whose central directory does not fit its local
    // headers, so opening it also checks that the write left the structure whole.
    zip_t* archive = zip_open(mZip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_file_get_external_attributes(archive, 1, 0, &system, &attributes), 0);
    EXPECT_EQ(system, 3);
    EXPECT_EQ(attributes, 0x81ED0020u);
    // Closes the archive without writing anything.
    zip_discard(archive);
}

} // namespace
