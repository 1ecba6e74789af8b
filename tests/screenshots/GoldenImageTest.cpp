/*
 * Tests the golden image comparison against a small gradient written to a temporary folder before
 * each test. The cases cover the tolerance limits, missing files and wrong sizes, and the mode in
 * which KS_WRITE_GOLDEN makes a comparison write its image instead. That variable belongs to the
 * whole process, so the fixture clears it first and puts the caller's value back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/TempFolder.h"
#include "platform/PngImageWriter.h"
#include "support/GoldenImage.h"

namespace {

constexpr int kSide = 4;

// The 64 channel values run from 0 to 126 in steps of 2, which leaves room to add the largest
// change, 40, without wrapping a byte.
std::vector<uint8_t> Gradient()
{
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (size_t at = 0; at < rgba.size(); ++at) {
        rgba[at] = uint8_t(at * 2);
    }
    return rgba;
}

class GoldenImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A run that rewrites every golden file must not rewrite these.
        const char* write = std::getenv("KS_WRITE_GOLDEN");
        // Copied into a string because changing the environment can invalidate the pointer. The
        // optional keeps an unset variable apart from an empty one.
        mWrite = write != nullptr ? std::optional<std::string>(write) : std::nullopt;
        unsetenv("KS_WRITE_GOLDEN");
        ASSERT_TRUE(mFolder.Valid());
        std::string error;
        ASSERT_TRUE(KS::PngImageWriter::Write(mGolden, Gradient().data(), kSide, kSide, error)) << error;
    }
    void TearDown() override
    {
        if (mWrite) {
            setenv("KS_WRITE_GOLDEN", mWrite->c_str(), 1);
        } else {
            unsetenv("KS_WRITE_GOLDEN");
        }
    }

    TempFolder mFolder;
    // Built from mFolder, so it must be declared after it.
    std::string mGolden = mFolder / "golden.png";
    std::optional<std::string> mWrite;
};

TEST_F(GoldenImageTest, AnImageMatchesWithinTheToleranceAndNotBeyond)
{
    struct Case {
        const char* name;
        int change;  // added to the first `count` channel values
        size_t count;
        bool matches;
    };
    // A difference of up to 8 counts as equal, and up to 3 values may differ by more: three values
    // off by 9 pass, four fail.
    const GoldenImage::Tolerance tolerance{8, 3};
    const Case cases[] = {
        {"the same pixels", 0, 0, true},
        {"every value off by the allowed difference", 8, kSide * kSide * 4, true},
        {"as many values further off as allowed", 9, 3, true},
        {"one value more", 9, 4, false},
        {"the whole picture", 40, kSide * kSide * 4, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = Gradient();
        for (size_t at = 0; at < c.count; ++at) {
            image[at] = uint8_t(int(image[at]) + c.change);
        }
        EXPECT_EQ(bool(GoldenImage::Matches(mGolden, image, kSide, kSide, tolerance)), c.matches) << c.name;
    }
}

TEST_F(GoldenImageTest, AMissingGoldenOrADifferentSizeNeverMatches)
{
    EXPECT_FALSE(GoldenImage::Matches(mFolder / "missing.png", Gradient(), kSide, kSide));
    // 8 by 2 pixels take the same 64 bytes as the 4 by 4 golden, so the shape alone has to cause
    // the mismatch.
    std::vector<uint8_t> wide(kSide * 2 * kSide / 2 * 4);
    EXPECT_FALSE(GoldenImage::Matches(mGolden, wide, kSide * 2, kSide / 2));
    EXPECT_FALSE(GoldenImage::Matches(mGolden, Gradient(), kSide, kSide + 1)) << "more pixels than the buffer holds";
}

TEST_F(GoldenImageTest, WritingGoldensReplacesTheFileWithTheImage)
{
    std::vector<uint8_t> dark(kSide * kSide * 4, 10);
    EXPECT_FALSE(GoldenImage::Matches(mGolden, dark, kSide, kSide));
    setenv("KS_WRITE_GOLDEN", "0", 1);
    EXPECT_FALSE(GoldenImage::Matches(mGolden, dark, kSide, kSide)) << "only 1 writes";
    setenv("KS_WRITE_GOLDEN", "1", 1);
    EXPECT_TRUE(GoldenImage::Matches(mGolden, dark, kSide, kSide));
    EXPECT_TRUE(GoldenImage::Matches(mFolder / "new.png", dark, kSide, kSide)) << "a new golden is written too";
    // Cleared before comparing again; while it is set to 1, a comparison would write its image and
    // succeed whatever the file held.
    unsetenv("KS_WRITE_GOLDEN");
    EXPECT_TRUE(GoldenImage::Matches(mGolden, dark, kSide, kSide));
    EXPECT_FALSE(GoldenImage::Matches(mGolden, Gradient(), kSide, kSide));
}

} // namespace
