/*
 * Runs the file and path helpers on real entries in a temporary folder made anew for each test,
 * and reads results back through the standard library where that can answer independently. One
 * test takes a single open descriptor through reads, writes and resizes, each step building on the
 * bytes the last one left. Another puts a table of entry kinds through the same three queries, and
 * the last creates and removes entries. A folder that could not be made ends the test at once, as
 * later paths are built from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "TempFolder.h"
#include "core/PosixFile.h"
#include "core/PosixPath.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is closed and flushed when the statement ends and a later open
// sees the whole text. Existing content is replaced.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(PosixFile, PositionedTransfersLeaveTheFilePositionAlone)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string path = folder / "data";
    WriteText(path, "0123456789");
    int file = KS::PosixFile::OpenForUpdate(path.c_str());
    ASSERT_GE(file, 0);
    ASSERT_TRUE(KS::PosixFile::Seek(file, 3));

    uint8_t bytes[8] = {};
    // The count comes before the offset: 4 bytes from offset 6 are "6789".
    EXPECT_EQ(KS::PosixFile::ReadAt(file, bytes, 4, 6), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "6789");
    EXPECT_EQ(KS::PosixFile::ReadAt(file, bytes, 8, 7), 3u);  // the file ends first
    EXPECT_EQ(KS::PosixFile::ReadAt(file, bytes, 8, 20), 0u);
    EXPECT_TRUE(KS::PosixFile::WriteAt(file, reinterpret_cast<const uint8_t*>("ab"), 2, 1));
    EXPECT_EQ(KS::PosixFile::Position(file), 3);

    // Growing and shrinking.
    EXPECT_TRUE(KS::PosixFile::WriteAt(file, reinterpret_cast<const uint8_t*>("Z"), 1, 11));
    uint64_t size = 0;
    ASSERT_TRUE(KS::PosixFile::Size(file, &size));
    // The write at offset 11 began past the 10 bytes there were, so the file grew to 11 + 1 = 12
    // with a gap at offset 10.
    EXPECT_EQ(size, 12u);
    EXPECT_TRUE(KS::PosixFile::Resize(file, 5));
    ASSERT_TRUE(KS::PosixFile::Size(file, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(KS::PosixFile::Close(file));

    // "ab" at offset 1 made "0ab3456789"; cutting to 5 bytes leaves "0ab34", so the gap and the
    // "Z" are gone.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "0ab34");
}

TEST(PosixFile, EntriesAreToldApartAfterFollowingLinks)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    WriteText(folder / "file", "four");
    ASSERT_TRUE(fs::create_directory(folder / "folder"));
    // Relative targets are looked up from the folder holding the link, so the working folder does
    // not matter.
    fs::create_symlink("file", folder / "to-file");
    fs::create_symlink("folder", folder / "to-folder");
    fs::create_symlink("missing", folder / "dangling");
    // A pipe exists but is neither a folder nor a regular file. Opening one for reading normally
    // waits for a writer, so a size query that did so could hang here.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);

    struct Case {
        const char* name;
        bool exists;
        bool isFolder;
        bool regular;  // RegularFileSize answers, with 4 bytes
    };
    const Case cases[] = {
        {"file", true, false, true},        {"to-file", true, false, true}, {"folder", true, true, false},
        {"to-folder", true, true, false},   {"dangling", false, false, false},
        {"missing", false, false, false},   {"pipe", true, false, false},
    };
    for (const Case& c : cases) {
        std::string path = folder / c.name;
        EXPECT_EQ(KS::PosixPath::Exists(path.c_str()), c.exists) << c.name;
        EXPECT_EQ(KS::PosixPath::IsFolder(path.c_str()), c.isFolder) << c.name;
        uint64_t size = 0;
        EXPECT_EQ(KS::PosixFile::RegularFileSize(path.c_str(), &size), c.regular) << c.name;
        // A failed query has to leave 0 here; size is declared inside the loop so that no earlier
        // 4 carries over.
        EXPECT_EQ(size, c.regular ? 4u : 0u) << c.name;
    }
    EXPECT_FALSE(KS::PosixPath::Exists(nullptr));
    EXPECT_FALSE(KS::PosixPath::IsFolder(nullptr));
}

TEST(PosixFile, CreateEmptyAndRemove)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string path = folder / "file";
    WriteText(path, "content");
    // The file already holds 7 bytes, so success includes emptying an existing file.
    ASSERT_TRUE(KS::PosixFile::CreateEmpty(path.c_str()));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(KS::PosixFile::Remove(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(KS::PosixFile::Remove(path.c_str()));
    // The parent folder does not exist, and creating a file does not create it.
    EXPECT_FALSE(KS::PosixFile::CreateEmpty((folder / "missing/file").c_str()));

    // An empty folder goes too, as a file would; one with content stays.
    ASSERT_TRUE(fs::create_directories(folder / "full/inner"));
    EXPECT_FALSE(KS::PosixFile::Remove((folder / "full").c_str()));
    EXPECT_TRUE(KS::PosixFile::Remove((folder / "full/inner").c_str()));
    EXPECT_FALSE(fs::exists(folder / "full/inner"));
}

} // namespace
