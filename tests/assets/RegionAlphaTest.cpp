/*
 * Checks how the first filled shape of an image becomes the outline points of a region. The
 * fixture draws rows of text into an image of four bytes per pixel, runs GenerateRegionAlpha on it
 * and returns the points, which the tests compare exactly or check for count, start and direction.
 * Points are relative to the image centre with y up, while pixels count from the top left with y
 * down. The last test calls the two stepping helpers directly on a raw pixel array, so it needs no
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "assets/ImageAsset.h"
#include "assets/RegionAlpha.h"
#include "core/ByteOrder.h"
#include "core/ScratchRoot.h"

namespace {

using KS::Vector2;

class RegionAlphaTest : public ::testing::Test {
protected:
    // Rows of '#' (filled) and '.' (transparent).
    KS::Handle<KS::ImageAsset> Draw(const std::vector<std::string>& rows) const
    {
        const int32_t width = int32_t(rows.empty() ? 0 : rows[0].size());
        const int32_t height = int32_t(rows.size());
        KS::Handle<KS::ImageAsset> image = AssetTest::Create<KS::ImageAsset>(mScratch.Pool());
        // The extra byte keeps the array longer than zero when there are no rows, as in the empty
        // image case.
        uint8_t* pixels = new uint8_t[size_t(width) * size_t(height) * 4 + 1];
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // Alpha is the top byte, so it is stored last in little-endian order. The
                // transparent colour is white with alpha 0: a tracer that looked at colour instead
                // of alpha would take the background for filled.
                KS::StoreLittleEndian32(pixels + (size_t(y) * size_t(width) + size_t(x)) * 4,
                                        rows[size_t(y)][size_t(x)] == '#' ? 0xFF00FF00u : 0x00FFFFFFu);
            }
        }
        image->SetRawData(pixels, width, height, 4);
        return image;
    }
    std::vector<Vector2> Outline(const std::vector<std::string>& rows) const
    {
        KS::Region region;
        // This point must be gone afterwards. Without it, the cases that expect no points would
        // also pass if the region were never touched.
        region.points = {{99.0f, 99.0f}};
        KS::GenerateRegionAlpha(Draw(rows), region);
        return region.points;
    }

    ScratchRoot mScratch{false};
};

TEST_F(RegionAlphaTest, ABlockBecomesItsCorners)
{
    std::vector<std::string> rows(10, std::string(12, '.'));
    for (int y = 1; y <= 8; ++y) {
        rows[size_t(y)].replace(1, 10, std::string(10, '#'));
    }
    // The centre of a 12 by 10 image is 6, 5, so the first filled pixel, column 1 of row 1,
    // becomes -5, 4. The outline does not hit all four corners: column 9 of row 1 gives 3, 4 and
    // column 2 of row 8 gives -4, -3.
    EXPECT_EQ(Outline(rows), (std::vector<Vector2>{{-5, 4}, {3, 4}, {4, -3}, {-4, -3}}));
}

TEST_F(RegionAlphaTest, SmallShapesShrinkToAPointOrTwo)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Vector2> expected;
    };
    // With an odd size the centre falls on a half: in the 3 by 3 image the pixel at 1, 1 is -0.5,
    // 0.5 from 1.5, 1.5 and comes out as -1, 1.
    const Case cases[] = {
        {"a 2 by 2 block", {"....", ".##.", ".##.", "...."}, {{-1, 1}}},
        {"one pixel", {"...", ".#.", "..."}, {{-1, 1}}},
        {"transparent", {"...", "..."}, {}},
        {"two pixels side by side", {"##"}, {{-1, 1}, {0, 1}}},
        {"an empty image", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Outline(c.rows), c.expected) << c.name;
    }
}

TEST_F(RegionAlphaTest, OnlyTheFirstShapeIsTracedClockwise)
{
    // A large U, and a second shape to its right.
    const std::vector<std::string> rows = {
        "##........##....",
        "##........##.##.",
        "##........##.##.",
        "##........##....",
        "##........##....",
        "############....",
        "############....",
    };
    const std::vector<Vector2> outline = Outline(rows);
    ASSERT_GE(outline.size(), 3u);
    for (const Vector2& point : outline) {
        // The U ends in column 11, which is x = 3; the second shape starts in column 13, which is
        // x = 5.
        EXPECT_LE(point.x, 12.0f - 8.0f) << "nothing of the second shape";
    }
    EXPECT_EQ(outline[0], (Vector2{-8, 4})) << "starts at the first filled pixel";
    // Clockwise on screen: the shoelace sum is negative with y up.
    float area = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % outline.size()];
        // A top edge walked to the right, say from -5, 4 to 3, 4, adds -5 * 4 - 3 * 4 = -32.
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_LT(area, 0.0f);
}

TEST_F(RegionAlphaTest, TracesEndForShapesNeverReenteredFromTheLeft)
{
    // Pixels that touch only at their corners. The size limit also catches a trace that goes round
    // the shape repeatedly before it stops.
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{"#..", ".#.", "..#"}, std::vector<std::string>{"..#", ".#.", "#.."},
          std::vector<std::string>{"#.#.#", ".#.#."}}) {
        const std::vector<Vector2> outline = Outline(rows);
        EXPECT_FALSE(outline.empty());
        EXPECT_LE(outline.size(), 16u);
    }
}

TEST_F(RegionAlphaTest, AnInvalidImageLeavesTheRegionAlone)
{
    KS::Region region;
    region.points = {{1.0f, 2.0f}};
    KS::GenerateRegionAlpha(KS::Handle<KS::ImageAsset>(), region);
    EXPECT_EQ(region.points, (std::vector<Vector2>{{1.0f, 2.0f}}));
}

TEST(RegionAlphaStepTest, NeighboursAndBacktrackDirections)
{
    // A 3 x 3 image whose centre and right-hand column are filled.
    const uint32_t pixels[9] = {0, 0, 0xFF000000u, 0, 0xFF000000u, 0xFF000000u, 0, 0, 0xFF000000u};
    struct Case {
        int32_t direction;
        int32_t x;
        int32_t y;
        bool filled;
    };
    // Directions run clockwise from 0, straight up, to 7, up and left. 9 stays on the pixel
    // itself. x and y go in as the start and come back as the tested position.
    for (const Case c : {Case{0, 1, 0, false}, Case{1, 2, 0, true}, Case{2, 2, 1, true}, Case{3, 2, 2, true},
                         Case{4, 1, 2, false}, Case{5, 0, 2, false}, Case{6, 0, 1, false}, Case{7, 0, 0, false},
                         Case{9, 1, 1, true}}) {
        int32_t x = 1;
        int32_t y = 1;
        EXPECT_EQ(KS::IsAdjacentPixelFilled(pixels, 3, 3, x, y, c.direction), c.filled) << c.direction;
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
    }
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(KS::IsAdjacentPixelFilled(pixels, 3, 3, x, y, 7)) << "outside counts as empty";
    EXPECT_EQ(x, -1) << "and the position still moves";
    EXPECT_EQ(KS::DeltaToTestIndex(1, 0), 6);
    // The result is the direction back to where the step came from: a step right gives 6, left.
    // Here the x step decides and the 5 in y is ignored.
    EXPECT_EQ(KS::DeltaToTestIndex(-1, 5), 2);
    EXPECT_EQ(KS::DeltaToTestIndex(0, -1), 4);
    EXPECT_EQ(KS::DeltaToTestIndex(0, 1), 0);
}

} // namespace
