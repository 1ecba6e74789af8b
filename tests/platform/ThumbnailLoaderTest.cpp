/*
 * Drives the thumbnail loader with image files written into a temporary folder, in two ways.
 * Decode is called directly where one result matters: the fitted size, the file size bound, and
 * the root an image must lie in. The queue is tested by sending requests, waiting with WaitIdle,
 * and then draining TakeNewest and TakeFailures; the wait has to come before the draining, or
 * unfinished decodes would be missed. A decoded image comes out of the first and a refused or
 * damaged one out of the second.
 */
#include "platform/ThumbnailLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "platform/PngImageWriter.h"

namespace KS {
namespace {

// A PNG of the size, filled with one colour.
std::string WritePng(const std::filesystem::path& path, int width, int height)
{
    // The casts come before the multiplication, so the byte count is worked out in size_t and not
    // in int. All four channels get 0x80.
    const std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0x80);
    std::string error;
    EXPECT_TRUE(PngImageWriter::Write(path.string(), rgba.data(), width, height, error)) << error;
    return path.string();
}

// The file name alone becomes relativePath, by which a test recognises a result; side limits both
// width and height.
ThumbnailRequest RequestOf(const std::string& path, int side = 128)
{
    return ThumbnailRequest{path, std::filesystem::path(path).filename().string(), side, side, 1, std::string()};
}

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    TempFolder mTemp;
    // Has to stay below mTemp, because it is initialised from it.
    std::filesystem::path mFolder{mTemp.Path()};
};

TEST_F(ThumbnailLoaderTest, ImagesShrinkToFitKeepingTheirProportionsAndNeverGrow)
{
    struct Case {
        int width, height, maxWidth, maxHeight;
        int fitWidth, fitHeight;
    };
    // The tighter side sets the scale for both: 1000x10 scales by 0.128 to 128x1.28, stored as
    // 128x1, and 129x128 gives a height of 128 * 128 / 129 = 127.008, stored as 127. 100x50
    // already fits and stays as it is, and a maximum of -1 sets no limit.
    const Case cases[] = {
        {1024, 512, 128, 128, 128, 64},  {512, 1024, 128, 128, 64, 128}, {100, 50, 128, 128, 100, 50},
        {1000, 10, 128, 128, 128, 1},     {300, 200, -1, -1, 300, 200},   {129, 128, 128, 128, 128, 127},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        const std::string path = WritePng(mFolder / "image.png", test.width, test.height);
        ThumbnailData data;
        ASSERT_TRUE(ThumbnailLoader::Decode(path, test.maxWidth, test.maxHeight, 1 << 20, data));
        EXPECT_EQ(data.width, test.fitWidth);
        EXPECT_EQ(data.height, test.fitHeight);
        EXPECT_EQ(data.channels, 4);
        EXPECT_EQ(data.pixels.size(), size_t(test.fitWidth) * size_t(test.fitHeight) * 4);
    }
}

TEST_F(ThumbnailLoaderTest, WhatIsNoImageOrTooLargeAFileDecodesToNothing)
{
    const std::string png = WritePng(mFolder / "big.png", 64, 64);
    std::ofstream(mFolder / "text.png") << "not an image";
    std::filesystem::create_directory(mFolder / "folder.png");
    ThumbnailData data;
    // The bound includes its own value: one byte less than the file's size refuses the file,
    // exactly its size lets it through.
    EXPECT_FALSE(ThumbnailLoader::Decode(png, 128, 128, std::filesystem::file_size(png) - 1, data)) << "size bound";
    EXPECT_TRUE(ThumbnailLoader::Decode(png, 128, 128, std::filesystem::file_size(png), data));
    for (const char* name : {"text.png", "folder.png", "missing.png"}) {
        EXPECT_FALSE(ThumbnailLoader::Decode((mFolder / name).string(), 128, 128, 1 << 20, data)) << name;
    }
}

TEST_F(ThumbnailLoaderTest, DamagedFilesOfTheFuzzCorpusFailOnceEachAndTheRestArrive)
{
    ThumbnailLoader loader;
    // The macro has to be a string literal, as it is joined to the rest of the path at compile
    // time.
    const std::filesystem::path damaged = KS_FUZZ_REGRESSIONS_DIR "/image/regressions";
    int damagedCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(damaged)) {
        loader.Request(RequestOf(entry.path().string()));
        ++damagedCount;
    }
    loader.Request(RequestOf(WritePng(mFolder / "good.png", 256, 128)));
    loader.WaitIdle();
    // TakeFailures hands over the list and empties it, so a second call finds nothing and no file
    // is reported twice.
    EXPECT_EQ(int(loader.TakeFailures().size()), damagedCount);
    EXPECT_TRUE(loader.TakeFailures().empty());
    ThumbnailData data;
    ASSERT_TRUE(loader.TakeNewest(data));
    EXPECT_EQ(data.relativePath, "good.png");
    EXPECT_EQ(data.width, 128);
    EXPECT_EQ(data.height, 64);
    EXPECT_FALSE(loader.TakeNewest(data));
}

// Sixty images of 1 MiB of pixels each under a bound of 3 MiB: at most a
// few decode at once, one larger than the bound waits for all the others,
// and every one arrives, newest first.
TEST_F(ThumbnailLoaderTest, TheBytesInFlightStayWithinTheBoundAndEveryDecodeArrives)
{
    // 512 x 512 x 4 bytes is 1 MiB, so three such images fit at once; 1024 x 1024 x 4 is 4 MiB,
    // more than the bound by itself. For the peak to stay within 3 MiB, the large one must count
    // for no more than the bound.
    const uint64_t bound = 3u << 20;
    ThumbnailLoader loader(bound);
    const std::string image = WritePng(mFolder / "image.png", 512, 512);
    const std::string huge = WritePng(mFolder / "huge.png", 1024, 1024);
    for (int i = 0; i < 60; ++i) {
        ThumbnailRequest request = RequestOf(i == 30 ? huge : image);
        // The index tells the requests apart, since 59 of them read the same file.
        request.relativePath = std::to_string(i);
        loader.Request(request);
    }
    loader.WaitIdle();
    EXPECT_LE(loader.PeakBytesInFlight(), bound);
    EXPECT_GE(loader.PeakBytesInFlight(), 2u << 20) << "decodes ran side by side";
    EXPECT_TRUE(loader.TakeFailures().empty());
    int arrived = 0;
    ThumbnailData data;
    while (loader.TakeNewest(data)) {
        ++arrived;
    }
    EXPECT_EQ(arrived, 60);
}

// 16,384 x 16,384 pixels would be a gigabyte: the header is read, the image refused, nothing reserved.
TEST_F(ThumbnailLoaderTest, AnImageTooLargeToDecodeIsRefusedFromItsHeader)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // A 13-byte header chunk: width and height 0x4000 = 16,384, then 8 bits a channel with alpha.
    // At 4 bytes a pixel that makes 1 GiB. The explicit 21 keeps the zero bytes, at which a plain
    // C string would end.
    png += std::string("\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0", 21);
    png += std::string(4, '\0') + std::string(1 << 16, 'x');
    std::ofstream(mFolder / "huge.png", std::ios::binary) << png;
    ThumbnailLoader loader;
    loader.Request(RequestOf((mFolder / "huge.png").string()));
    loader.WaitIdle();
    EXPECT_EQ(loader.TakeFailures().size(), 1u);
    EXPECT_EQ(loader.PeakBytesInFlight(), 0u);
}

// Its size is known only once its first frame is read: it is decoded, not refused.
TEST_F(ThumbnailLoaderTest, AGifWithoutAScreenSizeStillDecodes)
{
    // The screen width and height after the signature are zero, and a two-colour table follows.
    // The frame's own descriptor then says 2 x 1, which is the size expected below. The explicit
    // 35 keeps the embedded zeros.
    const std::string gif("GIF89a\0\0\0\0\x80\0\0" "\xFF\0\0\0\xFF\0"
                          "\x2C\0\0\0\0\x02\0\x01\0\0" "\x02\x02\x44\x0A\0\x3B", 35);
    std::ofstream(mFolder / "frame.gif", std::ios::binary) << gif;
    ThumbnailLoader loader;
    loader.Request(RequestOf((mFolder / "frame.gif").string()));
    loader.WaitIdle();
    ThumbnailData data;
    ASSERT_TRUE(loader.TakeNewest(data));
    EXPECT_EQ(data.width, 2);
    EXPECT_EQ(data.height, 1);
}

TEST_F(ThumbnailLoaderTest, ClearForgetsQueuedAndFinishedDecodes)
{
    ThumbnailLoader loader;
    const std::string image = WritePng(mFolder / "image.png", 64, 64);
    for (int i = 0; i < 20; ++i) {
        loader.Request(RequestOf(image));
    }
    // Requests may be waiting, running or finished at this point, and none may deliver afterwards.
    // Waiting after the Clear gives a late result the time to show up.
    loader.Clear();
    loader.WaitIdle();
    ThumbnailData data;
    EXPECT_FALSE(loader.TakeNewest(data));
    // The count is of requests made, so Clear does not lower it.
    EXPECT_EQ(loader.RequestCount(), 20u);
}

} // namespace
} // namespace KS

namespace KS {
namespace {

TEST_F(ThumbnailLoaderTest, AnImageReachedThroughALinkOutOfTheProjectIsNotRead)
{
    const std::filesystem::path project = mFolder / "project";
    const std::filesystem::path outside = mFolder / "outside";
    std::filesystem::create_directories(project / "art");
    std::filesystem::create_directories(outside / "tree");
    WritePng(project / "art" / "inside.png", 8, 8);
    WritePng(outside / "secret.png", 8, 8);
    WritePng(outside / "tree" / "deep.png", 8, 8);
    // linked.png leaves the project by a file link and deep.png by a linked directory above it.
    // alias.png is a link as well, but its target lies inside, so where the path really ends
    // decides and not how it is written.
    std::filesystem::create_symlink(outside / "secret.png", project / "art" / "linked.png");
    std::filesystem::create_directory_symlink(outside / "tree", project / "tree");
    std::filesystem::create_symlink(project / "art" / "inside.png", project / "alias.png");
    const std::string root = project.string();
    ThumbnailData data;
    EXPECT_TRUE(ThumbnailLoader::Decode((project / "art" / "inside.png").string(), 16, 16, 1 << 20, data, root));
    EXPECT_TRUE(ThumbnailLoader::Decode((project / "alias.png").string(), 16, 16, 1 << 20, data, root))
        << "a link that stays inside the project";
    EXPECT_FALSE(ThumbnailLoader::Decode((project / "art" / "linked.png").string(), 16, 16, 1 << 20, data, root));
    EXPECT_FALSE(ThumbnailLoader::Decode((project / "tree" / "deep.png").string(), 16, 16, 1 << 20, data, root));

    ThumbnailLoader loader;
    ThumbnailRequest request = RequestOf((project / "art" / "linked.png").string());
    // The queue has to apply the same rule as Decode, and it reports the refusal as a failure
    // instead of dropping the request silently.
    request.root = root;
    loader.Request(request);
    loader.WaitIdle();
    EXPECT_FALSE(loader.TakeNewest(data));
    EXPECT_EQ(loader.TakeFailures().size(), 1u);
}

} // namespace
} // namespace KS
