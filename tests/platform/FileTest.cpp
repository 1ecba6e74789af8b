/*
 * Runs a table of small scenarios against the disk and memory file classes and compares both their
 * answers and the exact warnings they write. A case is a function given a fresh temporary folder,
 * plus the lines expected on stderr. The single test captures stderr around each function and
 * compares the complete list, so an extra or reordered warning fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/TempFolder.h"
#include "platform/File_Disk.h"
#include "platform/File_Memory.h"
#include "platform/StderrCapture.h"

namespace {

using KS::File_Disk;
using KS::File_Memory;

struct FileCase {
    const char* name;
    std::function<void(const TempFolder& folder)> run;  // checks the file's answers
    std::vector<std::string> log;                        // the warning lines it writes
};

// Returns the path as a temporary string. Where a case calls c_str() on it directly, the pointer
// lasts until the end of that declaration, long enough for the constructor but not for later use.
std::string MakeFile(const TempFolder& folder, const char* name, const std::string& content)
{
    std::ofstream(folder / name, std::ios::binary) << content;
    return folder / name;
}

// Must stay above kFileCases: objects in one file are initialised from top to bottom, and the
// table copies this string when it is built. Error 2 is "no such file", with its text taken from
// strerror so it matches the platform's wording.
const std::string kMissingText = std::string("Failed to open missing.txt (2: ") + std::strerror(2) + ")";

const FileCase kFileCases[] = {
    {"a missing file logs its name, not its path",
     [](const TempFolder& folder) {
         // The first argument is the name used in warnings, the second the path that is opened.
         // The expected line holds the first alone.
         File_Disk file("missing.txt", (folder / "missing.txt").c_str(), KS::kFileModeRead, false);
         EXPECT_FALSE(file.IsOpen());
         EXPECT_EQ(file.Length(), 0);
     },
     {kMissingText}},
    {"a missing file opened to read and write with create is made",
     [](const TempFolder& folder) {
         File_Disk file("new.txt", (folder / "new.txt").c_str(), KS::kFileModeReadWrite, true);
         EXPECT_TRUE(file.IsOpen());
         EXPECT_EQ(file.Write("xy", 2), 2u);
         EXPECT_EQ(file.Length(), 2);
     },
     {}},
    {"mode 4 opens nothing",
     [](const TempFolder& folder) {
         // The file exists, so the failure comes from the mode value and not from the path.
         File_Disk file("a.txt", MakeFile(folder, "a.txt", "abc").c_str(), KS::FileMode_t(4), false);
         EXPECT_FALSE(file.IsOpen());
     },
     {" File_Disk Invalid file open mode"}},
    {"reading 0 bytes",
     [](const TempFolder& folder) {
         File_Disk file("a.txt", MakeFile(folder, "a.txt", "abc").c_str(), KS::kFileModeRead, false);
         char byte = 0;
         EXPECT_EQ(file.Read(&byte, 0), 0u);
     },
     {"Read a.txt File is Empty!"}},
    {"reading a file opened to write or append, writing one opened to read",
     [](const TempFolder& folder) {
         const std::string path = MakeFile(folder, "a.txt", "abc");
         char bytes[4] = {};
         // The three objects log in the order of their refused calls: read on append, write on
         // read, read on write. The expected list depends on that order.
         File_Disk append("a.txt", path.c_str(), KS::kFileModeAppend, false);
         EXPECT_EQ(append.Read(bytes, 3), 0u);
         File_Disk reader("a.txt", path.c_str(), KS::kFileModeRead, false);
         EXPECT_EQ(reader.Write("x", 1), 0u);
         File_Disk writer("a.txt", path.c_str(), KS::kFileModeWrite, false);
         EXPECT_EQ(writer.Read(bytes, 3), 0u);
     },
     {"Read a.txt not opened in read mode", "Write a.txt not opened in write mode",
      "Read a.txt not opened in read mode"}},
    {"a disk file's seeks: 2 is the beginning, 1 the end",
     [](const TempFolder& folder) {
         File_Disk file("a.txt", MakeFile(folder, "a.txt", "abcdef").c_str(), KS::kFileModeRead, false);
         char bytes[3] = {};
         EXPECT_EQ(file.Read(bytes, 2), 2u);
         // After reading "ab" the position is 2; returning to the beginning makes the next byte
         // 'a' again.
         EXPECT_EQ(file.Seek(0, KS::kFileOriginBeginning), 0);
         EXPECT_EQ(file.Read(bytes, 1), 1u);
         EXPECT_EQ(bytes[0], 'a');
         // The offset counts from the start of the file, not from the current position of 1, so
         // offset 4 of "abcdef" gives "ef".
         EXPECT_EQ(file.ReadOffset(4, bytes, 2), 2u);
         EXPECT_EQ(std::string(bytes, 2), "ef");
         EXPECT_EQ(file.Seek(0, KS::kFileOriginEnd), 0);
         EXPECT_EQ(file.Tell(), 6);
         // An unknown origin still returns 0 on a disk file, so the result can't reveal it. The
         // position stays at 6, and the log shows the message followed by an empty line.
         EXPECT_EQ(file.Seek(0, KS::FileOrigin_t(3)), 0);
         EXPECT_EQ(file.Tell(), 6);
     },
     {"Seek bad origin for a.txt", ""}},
    {"rewriting inside a disk file keeps its length; writing past the end grows it",
     [](const TempFolder& folder) {
         File_Disk file("a.txt", MakeFile(folder, "a.txt", "abcdef").c_str(), KS::kFileModeReadWrite, false);
         // Bytes 0 to 2 lie inside the 6 already there, so the length stays 6. The next write
         // starts at 5 and ends at 5 + 3 = 8, which becomes the new length.
         EXPECT_EQ(file.WriteOffset(0, "XYZ", 3), 3u);
         EXPECT_EQ(file.Length(), 6);
         EXPECT_EQ(file.WriteOffset(5, "123", 3), 3u);
         EXPECT_EQ(file.Length(), 8);
     },
     {}},
    {"a memory file's seeks count back from the end and clamp",
     [](const TempFolder&) {
         File_Memory file("m");
         EXPECT_EQ(file.Write("0123456789", 10), 10u);
         // An offset from the end is subtracted, unlike in the C library: 10 - 3 = 7.
         EXPECT_EQ(file.Seek(3, KS::kFileOriginEnd), 0);
         EXPECT_EQ(file.Tell(), 7);
         // A target outside the data returns -1 but still moves, to the nearest end: 20 becomes 10
         // here, and below 2 - 5 = -3 becomes 0.
         EXPECT_EQ(file.Seek(20, KS::kFileOriginBeginning), -1);
         EXPECT_EQ(file.Tell(), 10);
         EXPECT_EQ(file.Seek(2, KS::kFileOriginBeginning), 0);
         EXPECT_EQ(file.Seek(-5, KS::kFileOriginCurrent), -1);
         EXPECT_EQ(file.Tell(), 0);
         // 10 minus INT64_MIN doesn't fit in 64 bits, so the clamp has to be decided without doing
         // that subtraction. The position ends at 10, as for any target past the end.
         EXPECT_EQ(file.Seek(INT64_MIN, KS::kFileOriginEnd), -1);
         EXPECT_EQ(file.Tell(), 10);
         file.Seek(4, KS::kFileOriginBeginning);
         // The unknown origin leaves the position at 4, which is why the read below returns "45".
         file.Seek(1, KS::FileOrigin_t(3));
         EXPECT_EQ(file.Tell(), 4);
         char bytes[2] = {};
         EXPECT_EQ(file.Read(bytes, 2), 2u);
         EXPECT_EQ(std::string(bytes, 2), "45");
     },
     {"Seek bad origin for m", "", "Read m not opened in read mode"}},
    {"an owned buffer grows to 1024, then to twice what is needed",
     [](const TempFolder&) {
         File_Memory file("x");
         EXPECT_EQ(file.Capacity(), 0u);
         EXPECT_EQ(file.Write(std::string(10, 'a').data(), 10), 10u);
         EXPECT_EQ(file.Capacity(), 1024u);
         // The capacity counts the terminating zero: 10 + 1489 + 1 = 1500 bytes are needed, more
         // than 1024, so the buffer becomes 2 * 1500 = 3000.
         EXPECT_EQ(file.Write(std::string(1489, 'b').data(), 1489), 1489u);
         EXPECT_EQ(file.Capacity(), 3000u);
         EXPECT_EQ(file.Length(), 1499);
         // Clear(false) forgets the contents and keeps the buffer; Clear(true) gives the buffer up
         // too, so the next write starts again at 1024.
         file.Clear(false);
         EXPECT_EQ(file.Capacity(), 3000u);
         EXPECT_EQ(file.Length(), 0);
         file.Clear(true);
         EXPECT_EQ(file.Capacity(), 0u);
         EXPECT_EQ(file.Write("c", 1), 1u);
         EXPECT_EQ(file.Capacity(), 1024u);
     },
     {}},
    {"rewriting inside a memory file keeps its length and its terminating zero",
     [](const TempFolder&) {
         File_Memory file("x");
         file.Write("abc", 3);
         EXPECT_EQ(file.Length(), 3);
         file.Seek(0, KS::kFileOriginBeginning);
         file.Write("Z", 1);
         EXPECT_EQ(file.Length(), 3);
         file.SetLength(2000);
         EXPECT_EQ(file.Length(), 2000);
         // 2000 bytes of content and one for the terminating zero.
         EXPECT_GE(file.Capacity(), 2001u);
         file.SetLength(1);
         EXPECT_EQ(file.Length(), 1);
         EXPECT_EQ(file.Tell(), 1);
     },
     {}},
    {"a lent buffer is never written past its end",
     [](const TempFolder&) {
         char buffer[12];
         std::memset(buffer, '#', sizeof(buffer));
         // Only 8 of the 12 bytes are lent. The last four keep their '#' and would show a write
         // past the limit, including a terminating zero, for which a full lent buffer has no room.
         File_Memory file("lent", buffer, 8);
         EXPECT_EQ(file.Write("0123456789", 10), 8u);
         EXPECT_EQ(file.Length(), 8);
         EXPECT_EQ(file.Write("z", 1), 0u);
         // The request is refused as a whole: the length stays 8 and is not raised.
         file.SetLength(100);
         EXPECT_EQ(file.Length(), 8);
         EXPECT_EQ(std::string(buffer, 12), "01234567####");
     },
     {"Write exceeded maximum size 8", "Write exceeded maximum size 8", "SetLength exceeded maximum size 8"}},
    {"constant bytes read whole and are never written",
     [](const TempFolder&) {
         const char data[] = "hello";
         File_Memory file("c", data, 5);
         EXPECT_EQ(file.Length(), 5);
         char bytes[8] = {};
         // Asking for 8 bytes of a 5-byte file returns the 5 there are. The array starts as zeros,
         // so the text is terminated for the comparison.
         EXPECT_EQ(file.Read(bytes, 8), 5u);
         EXPECT_STREQ(bytes, "hello");
         EXPECT_EQ(file.Write("x", 1), 0u);
         // New data also puts the position back to the start; it was 5 after the first read, which
         // is past these 3 bytes.
         file.SetData(data + 1, 3);
         EXPECT_EQ(file.Read(bytes, 8), 3u);
         EXPECT_EQ(std::string(bytes, 3), "ell");
         // Constant data can't grow, so the length stays 3, and this call adds no line to the log.
         file.SetLength(50);
         EXPECT_EQ(file.Length(), 3);
         EXPECT_STREQ(data, "hello");
     },
     {"Write c not opened in write mode"}},
};

TEST(FileTest, EdgeCasesAnswerAndWarnAsDocumented)
{
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(folder.Valid());
        StderrCapture capture;
        ASSERT_TRUE(capture.Valid());
        c.run(folder);
        EXPECT_EQ(capture.Lines(), c.log);
    }
}

} // namespace
