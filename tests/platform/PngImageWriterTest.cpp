/*
 * Writes small RGBA pictures as PNG files into temporary folders and reads them back with
 * stb_image, checking the pixels, the file modes, the error texts and what is left on disk. Asking
 * whether a path can be written and writing to it are tested together, since both have to refuse
 * the same paths for the same reason.
 */
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../core/TempFolder.h"
#include "platform/PngImageWriter.h"

namespace {

// Sets a umask for one test and puts the old one back.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so it has to be put back.
    explicit ScopedUmask(mode_t mask) : mPrevious(umask(mask)) {}
    ~ScopedUmask() { umask(mPrevious); }

private:
    mode_t mPrevious;
};

// Keeps the permission bits and drops the file type; 0 stands for a file that cannot be read by
// stat.
mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Four bytes a pixel: opaque red, then green with an alpha of 128.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 128};  // 2 x 1

TEST(PngImageWriterTest, ANewFileTakesTheUsualModeAndAReplacedOneKeepsItsOwn)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    // Fixes the result whatever mask the tests are started with: 0666 without 022 is 0644.
    ScopedUmask mask(022);
    std::string error;
    const std::string path = folder / "new.png";
    ASSERT_TRUE(KS::PngImageWriter::Write(path, kPixels.data(), 2, 1, error)) << error;
    EXPECT_EQ(ModeOf(path), 0644u) << "readable by others, as the logs beside it";

    const std::string secret = folder / "secret.png";
    std::ofstream(secret) << "old";
    // chmod is not subject to the umask, so the file has exactly 0600, which differs from the 0644
    // a new file would get.
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(KS::PngImageWriter::Write(secret, kPixels.data(), 2, 1, error)) << error;
    EXPECT_EQ(ModeOf(secret), 0600u);

    int width = 0, height = 0, channels = 0;
    stbi_uc* read = stbi_load(secret.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(read, nullptr) << "the old bytes were replaced by a PNG";
    // 2 x 1 pixels of 4 channels make 8 bytes.
    EXPECT_EQ(std::vector<uint8_t>(read, read + 8), kPixels);
    stbi_image_free(read);
    // The two entries are new.png and secret.png.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "no temporary file left";
}

TEST(PngImageWriterTest, APathThatCannotBeWrittenIsSaidSoBeforeAndOnWriting)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::filesystem::create_directory(folder / "folder.png");
    std::string error;
    EXPECT_TRUE(KS::PngImageWriter::CanWrite(folder / "out.png", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png")) << "asking writes nothing";
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a missing folder", folder / "missing/out.png", "cannot write beside"},
        {"a folder", folder / "folder.png", "is a folder"},
    };
    for (const auto& test : cases) {
        // Cleared before each call, so that a reason left by the call before cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(KS::PngImageWriter::CanWrite(test.path, error)) << test.name;
        EXPECT_NE(error.find(test.reason), std::string::npos) << test.name << ": " << error;
        error.clear();
        EXPECT_FALSE(KS::PngImageWriter::Write(test.path, kPixels.data(), 2, 1, error)) << test.name;
        EXPECT_NE(error.find(test.reason), std::string::npos) << test.name << ": " << error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder / "folder.png"));
    // Missing pixels and a width of zero are refused with an error return, even though the path
    // itself could be written.
    EXPECT_FALSE(KS::PngImageWriter::Write(folder / "none.png", nullptr, 2, 1, error));
    EXPECT_FALSE(KS::PngImageWriter::Write(folder / "none.png", kPixels.data(), 0, 1, error));
}

} // namespace

namespace {

// Rows are written in the order given, top first, and every channel comes
// back as written, translucent pixels included.
TEST(PngImageWriterTest, ACaptureReadsBackPixelForPixelTopRowFirst)
{
    TempFolder folder;
    // Width and height differ, so swapping them would show.
    const int width = 37, height = 19;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t index = 0; index < rgba.size(); ++index) {
        // A row is 37 * 4 = 148 bytes, so each byte differs from the one above it by 148 * 7 + 37
        // = 1073, which is 49 modulo 256. No two of the 19 rows are alike, and a flipped picture
        // cannot pass.
        rgba[index] = uint8_t(index * 7 + index / 4);
    }
    const std::string path = folder.Path() + "/capture.png";
    std::string error;
    ASSERT_TRUE(KS::PngImageWriter::Write(path, rgba.data(), width, height, error)) << error;
    int readWidth = 0, readHeight = 0, channels = 0;
    stbi_uc* read = stbi_load(path.c_str(), &readWidth, &readHeight, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    // stb_image reports the channels stored in the file here, not the four asked for, so this
    // shows that alpha was written.
    EXPECT_EQ(channels, 4);
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), read)) << "the picture changed on its way through the file";
    stbi_image_free(read);
}

} // namespace
