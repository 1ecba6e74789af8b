/*
 * Checks how a sheet cuts an image into cells, trims a cell to the pixels drawn in it, finds the
 * cell under a point and fits a cell into a box. Apart from the static fitting call, the tests
 * give a sheet an image, a cell list or both, run one operation and compare the cells or the
 * returned value. A cell is written as x, y, width, height and a fifth number that trimming leaves
 * alone.
 */
#include "panes/ImImageSpriteSheet.h"
#include "panes/SheetPixels.h"

#include <gtest/gtest.h>

using namespace KS;

namespace {

using Cells = std::vector<ImImageSpriteCell>;

TEST(ImImageSpriteSheet, UniformGridReachesPastTheImage) {
    SheetPixels pixels(100, 50);
    ImImageSpriteSheet sheet;
    sheet.SetImage(pixels.rgba.data(), 100, 50, nullptr);
    ASSERT_TRUE(sheet.GenerateCellInformationUniform(32, 32));
    // Partial tiles count: 100 / 32 rounds up to 4 columns and 50 / 32 to 2 rows. Cells run row by
    // row and are not clipped, so cell 3 spans x 96 to 128 on an image 100 wide.
    ASSERT_EQ(sheet.GetCells().size(), 8u);
    EXPECT_EQ(sheet.GetCells()[3], (ImImageSpriteCell{96, 0, 32, 32, 0}));
    EXPECT_EQ(sheet.GetCells()[7], (ImImageSpriteCell{96, 32, 32, 32, 0}));
}

TEST(ImImageSpriteSheet, UniformGridSidesBelowOneCountAsOne) {
    SheetPixels pixels(3, 2);
    ImImageSpriteSheet sheet;
    sheet.SetImage(pixels.rgba.data(), 3, 2, nullptr);
    // Both sides become 1, which cuts the 3 by 2 image into 6 cells.
    ASSERT_TRUE(sheet.GenerateCellInformationUniform(0, -5));
    EXPECT_EQ(sheet.GetCells().size(), 6u);
    EXPECT_EQ(sheet.GetCells()[5], (ImImageSpriteCell{2, 1, 1, 1, 0}));
}

TEST(ImImageSpriteSheet, UniformGridRefusesTooManyCellsBeforeAllocating) {
    // The pixels are never read: a 4096 by 4096 image cut 1 by 1.
    ImImageSpriteSheet sheet;
    sheet.SetImage(nullptr, 4096, 4096, nullptr);
    sheet.SetCellInformation({{1, 2, 3, 4, 0}});
    // This would need 16,777,216 cells. The refusal must leave the earlier list as it was, while
    // 16 by 16 gives 256 * 256 = 65536 cells and is accepted.
    EXPECT_FALSE(sheet.GenerateCellInformationUniform(1, 1));
    EXPECT_EQ(sheet.GetCells(), (Cells{{1, 2, 3, 4, 0}}));
    EXPECT_TRUE(sheet.GenerateCellInformationUniform(16, 16));
    EXPECT_EQ(sheet.GetCells().size(), 65536u);
}

TEST(ImImageSpriteSheet, UniformGridOnAnEmptyImageHasNoCells) {
    ImImageSpriteSheet sheet;
    // A list is set first to show that success replaces it with an empty one.
    sheet.SetCellInformation({{1, 2, 3, 4, 0}});
    EXPECT_TRUE(sheet.GenerateCellInformationUniform(8, 8));
    EXPECT_TRUE(sheet.GetCells().empty());
}

TEST(ImImageSpriteSheet, ShrinkToContent) {
    SheetPixels pixels(20, 20);
    pixels.Fill(5, 6, 3, 4);
    // This lone pixel stretches the trimmed box of the whole image: x 5 to 19 is 15 wide, y 6 to
    // 19 is 14 high.
    pixels.Set(19, 19);
    ImImageSpriteSheet sheet;
    sheet.SetImage(pixels.rgba.data(), 20, 20, nullptr);
    struct Row {
        ImImageSpriteCell cell, expected;
    } rows[] = {
        {{0, 0, 10, 12, 1}, {5, 6, 3, 4, 1}},
        {{-50, -50, 100, 100, 0}, {5, 6, 15, 14, 0}},  // clamped to the image
        {{0, 0, 5, 5, 0}, {0, 0, 5, 5, 0}},            // clear area
        {{30, 30, 5, 5, 0}, {30, 30, 5, 5, 0}},        // outside the image
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {{2147483600, 0, 2147483600, 10, 0}, {2147483600, 0, 2147483600, 10, 0}}, // no int overflow
    };
    for (const Row& r : rows) {
        ImImageSpriteCell cell = r.cell;
        sheet.ShrinkCellToContent(cell);
        EXPECT_EQ(cell, r.expected) << r.cell.x << "," << r.cell.width;
    }
    ImImageSpriteSheet empty;
    ImImageSpriteCell cell{0, 0, 10, 10, 0};
    empty.ShrinkCellToContent(cell);
    EXPECT_EQ(cell, (ImImageSpriteCell{0, 0, 10, 10, 0}));
}

TEST(ImImageSpriteSheet, CellFromPointIsTheFirstInListOrder) {
    ImImageSpriteSheet sheet;
    sheet.SetCellInformation({{0, 0, 10, 10, 0}, {5, 5, 10, 10, 0}});
    // Both cells contain (7, 7), so list order decides.
    EXPECT_EQ(sheet.GetCellFromPoint(ImVec2(7, 7)), 0);
    EXPECT_EQ(sheet.GetCellFromPoint(ImVec2(12, 12)), 1);
    EXPECT_EQ(sheet.GetCellFromPoint(ImVec2(16, 16)), -1);
}

TEST(ImImageSpriteSheet, FitsACellIntoABox) {
    struct Row {
        ImImageSpriteCell cell;
        float boxWidth, boxHeight;
        bool fits;
        ImVec2 size, offset;
    } rows[] = {
        {{0, 0, 20, 10, 0}, 40, 40, true, ImVec2(40, 20), ImVec2(0, 10)},
        {{0, 0, 10, 20, 0}, 40, 40, true, ImVec2(20, 40), ImVec2(10, 0)},
        {{0, 0, 0, 20, 0}, 40, 40, false, {}, {}},
        {{0, 0, 20, 0, 0}, 40, 40, false, {}, {}},
        {{0, 0, 20, 10, 0}, 0, 40, false, {}, {}},
        {{0, 0, 20, 10, 0}, 40, -1, false, {}, {}},
    };
    for (const Row& r : rows) {
        ImVec2 size(-1, -1), offset(-1, -1);
        // The smaller scale wins: a 20 by 10 cell in a 40 by 40 box gets min(2, 4) = 2, so it is
        // 40 by 20 with the spare 20 split into 10 above and below.
        EXPECT_EQ(ImImageSpriteSheet::FitCellToContainer(r.cell, r.boxWidth, r.boxHeight, size, offset), r.fits);
        if (!r.fits)
            continue;
        EXPECT_FLOAT_EQ(size.x, r.size.x);
        EXPECT_FLOAT_EQ(size.y, r.size.y);
        EXPECT_FLOAT_EQ(offset.x, r.offset.x);
        EXPECT_FLOAT_EQ(offset.y, r.offset.y);
    }
}

} // namespace
