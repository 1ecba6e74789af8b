/*
 * Checks how sprite cells are cut from a sheet by comparing the real detector with a slow
 * reference written here. LabelByFloodFill finds the connected regions, and DetectByLoops turns
 * their boxes into cells by merging overlaps, absorbing small fragments and grouping the rest by
 * nearness. A table of small layouts pins both versions to known results, and random sheets then
 * hold them to each other. The region labelling underneath is also tested alone, against the flood
 * fill. Comparisons include the order of cells and labels, so a change to the scan or merge order
 * can fail a test even when the rectangles are right.
 */
#include "panes/ConnectedComponents.h"
#include "panes/ImImageSpriteSheet.h"
#include "panes/SpriteCellDetection.h"
#include "panes/SheetPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>

using namespace KS;

namespace {

using Cells = std::vector<ImImageSpriteCell>;

Cells Detect(const SheetPixels& sheet) {
    Cells cells;
    DetectSpriteCells(sheet.rgba.data(), sheet.width, sheet.height, cells);
    return cells;
}

// Subtracting one box's far edge from the other's near edge gives the empty columns or rows
// between them, negative when they overlap. Both axes must be within 6: dots 3 wide at x 0 and x
// 10 leave 10 - 3 = 7 columns and stay apart.
bool Near(const ImImageSpriteCell& a, const ImImageSpriteCell& b) {
    return a.x - (b.x + b.width) <= 6 && b.x - (a.x + a.width) <= 6 && a.y - (b.y + b.height) <= 6 &&
           b.y - (a.y + a.height) <= 6;
}

// Regions found by a flood fill from each seed in scan order, a pixel
// labelled when popped, its right, lower, left and upper neighbours pushed.
std::vector<ConnectedComponent> LabelByFloodFill(const SheetPixels& sheet) {
    const int32_t w = sheet.width, h = sheet.height;
    std::vector<int32_t> labels(size_t(w) * size_t(h), 0);
    // A pixel can be entered when it lies on the sheet, has no label yet and its alpha is not 0;
    // colour plays no part.
    auto open = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && labels[size_t(y * w + x)] == 0 &&
               sheet.rgba[size_t(y * w + x) * 4 + 3] != 0;
    };
    std::vector<ConnectedComponent> components;
    // Labels start at 1 because 0 in the label array means not yet visited.
    int32_t next = 1;
    for (int32_t sy = 0; sy < h; ++sy) {
        for (int32_t sx = 0; sx < w; ++sx) {
            if (!open(sx, sy))
                continue;
            // The box starts as the seed pixel alone, with inclusive corners, and grows with each
            // pixel popped.
            ConnectedComponent c{next, sx, sy, sx, sy};
            std::vector<std::pair<int32_t, int32_t>> stack{{sx, sy}};
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                if (labels[size_t(y * w + x)] != 0)
                    continue; // pushed twice
                labels[size_t(y * w + x)] = next;
                c = {next, std::min(c.minX, x), std::min(c.minY, y), std::max(c.maxX, x), std::max(c.maxY, y)};
                for (const auto [nx, ny] : {std::pair{x + 1, y}, {x, y + 1}, {x - 1, y}, {x, y - 1}})
                    if (open(nx, ny))
                        stack.push_back({nx, ny});
            }
            components.push_back(c);
            ++next;
        }
    }
    return components;
}

// Plain arrays can be compared with == and printed by the test library when they differ.
std::vector<std::array<int32_t, 5>> Fields(const std::vector<ConnectedComponent>& components) {
    std::vector<std::array<int32_t, 5>> fields;
    for (const ConnectedComponent& c : components)
        fields.push_back({c.label, c.minX, c.minY, c.maxX, c.maxY});
    return fields;
}

// The cutter's passes written as plain loops over lists, quadratic and
// cubic as they are, to hold the bucketed cutter to.
Cells DetectByLoops(const SheetPixels& sheet) {
    const std::vector<ConnectedComponent> components = LabelByFloodFill(sheet);
    Cells cells, fragments;
    for (const ConnectedComponent& c : components) {
        // The corners are inclusive, so a size is max - min + 1. A region at least 4 by 4 is a
        // cell at once; a smaller or thinner one waits as a fragment.
        const ImImageSpriteCell cell{c.minX, c.minY, c.maxX - c.minX + 1, c.maxY - c.minY + 1, 0};
        (cell.width >= 4 && cell.height >= 4 ? cells : fragments).push_back(cell);
    }
    // Each cell, from the last to the first, is merged into the first other cell it overlaps.
    // Going backwards keeps the indices still to be visited valid after the erase. A cell that
    // grows after its own turn is not tried again as the one to merge away, though others can
    // still merge into it, so the order of this pass affects the result.
    for (int i = int(cells.size()) - 1; i >= 0; --i) {
        for (size_t s = 0; s < cells.size(); ++s) {
            if (int(s) == i)
                continue;
            if (cells[size_t(i)].IsCellInside(cells[s]) || cells[size_t(i)].IsOverlapping(cells[s])) {
                cells[s].MergeCells(cells[size_t(i)]);
                cells.erase(cells.begin() + i);
                break;
            }
        }
    }
    // Fragments join a cell only by overlapping its rectangle, not by being near it. A cell grows
    // as it absorbs, so a fragment taken early can bring a later one into reach.
    for (int f = int(fragments.size()) - 1; f >= 0 && !cells.empty(); --f) {
        for (ImImageSpriteCell& cell : cells) {
            if (fragments[size_t(f)].IsCellInside(cell) || fragments[size_t(f)].IsOverlapping(cell)) {
                cell.MergeCells(fragments[size_t(f)]);
                fragments.erase(fragments.begin() + f);
                break;
            }
        }
    }
    // The search restarts after each merge, because a larger box may now be near one that was
    // passed over. In PairsMeetingLate the dot at (52, 3) is 11 columns from the top line and the
    // strip at row 9 is 8 rows below it, yet joined they form a box only 2 rows below.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < fragments.size() && !merged; ++a) {
            for (size_t b = a + 1; b < fragments.size() && !merged; ++b) {
                if (Near(fragments[a], fragments[b])) {
                    fragments[a].MergeCells(fragments[b]);
                    fragments.erase(fragments.begin() + long(b));
                    merged = true;
                }
            }
        }
    }
    // Groups are measured by their joint box: two 3 by 3 dots one pixel apart make a 7 by 7 cell,
    // while a lone 3 by 20 sliver is dropped. They follow the large cells in the result, whatever
    // their place on the sheet.
    for (const ImImageSpriteCell& group : fragments)
        if (group.width >= 4 && group.height >= 4)
            cells.push_back(group);
    return cells;
}

struct Box {
    int32_t x, y, w, h;
};

// The expected cells are listed in the order the detector returns them, since the vectors are
// compared element by element.
struct DetectionCase {
    const char* name;
    std::vector<Box> boxes;
    Cells expected;
};

class SpriteCellDetectionTable : public testing::TestWithParam<DetectionCase> {};

TEST_P(SpriteCellDetectionTable, FindsTheSprites) {
    SheetPixels sheet(64, 48);
    for (const Box& b : GetParam().boxes)
        sheet.Fill(b.x, b.y, b.w, b.h);
    EXPECT_EQ(Detect(sheet), GetParam().expected);
    // The reference has to meet the same hand-written answers, so that its agreement with the
    // detector on random sheets means something.
    EXPECT_EQ(DetectByLoops(sheet), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SpriteCellDetectionTable,
    testing::Values(
        DetectionCase{"TenApart", {{0, 0, 16, 16}, {26, 0, 16, 16}}, {{0, 0, 16, 16, 0}, {26, 0, 16, 16, 0}}},
        DetectionCase{"TwoApart", {{0, 0, 16, 16}, {18, 0, 16, 16}}, {{0, 0, 16, 16, 0}, {18, 0, 16, 16, 0}}},
        // Diagonal neighbours do not connect; their rectangles do not overlap.
        DetectionCase{"CornerTouch", {{0, 0, 8, 8}, {8, 8, 8, 8}}, {{0, 0, 8, 8, 0}, {8, 8, 8, 8, 0}}},
        // A box inside an L's rectangle, touching no pixel of it: one cell.
        DetectionCase{"OverlappingRects", {{0, 0, 16, 4}, {0, 4, 4, 12}, {8, 8, 6, 6}}, {{0, 0, 16, 16, 0}}},
        DetectionCase{"LoneSliver", {{40, 0, 3, 20}}, {}},
        // Nearness alone does not absorb.
        DetectionCase{"SliverBeside", {{0, 0, 16, 16}, {17, 2, 3, 20}}, {{0, 0, 16, 16, 0}}},
        DetectionCase{"DotInsideRect", {{0, 0, 16, 4}, {0, 4, 4, 12}, {6, 6, 3, 3}}, {{0, 0, 16, 16, 0}}},
        DetectionCase{"DotsGroup", {{0, 0, 3, 3}, {4, 4, 3, 3}}, {{0, 0, 7, 7, 0}}},
        DetectionCase{"DotsTooFar", {{0, 0, 3, 3}, {10, 0, 3, 3}}, {}},
        // Pairs that come within the gap of the top line only once merged:
        // the first reaches it across the 32-pixel column line, the second
        // later, to the right of that line.
        DetectionCase{"PairsMeetingLate",
                      {{20, 0, 21, 1}, {52, 3, 1, 1}, {30, 9, 21, 1}, {62, 14, 1, 1}, {50, 20, 9, 1}},
                      {{20, 0, 43, 21, 0}}},
        DetectionCase{"Empty", {}, {}}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return info.param.name; });

TEST(SpriteCellDetection, SliverAbsorbedIsOneCell) {
    // The sliver overlaps the cell's rectangle only when it reaches inside it.
    SheetPixels sheet(40, 30);
    sheet.Fill(0, 0, 16, 4);
    sheet.Fill(0, 4, 4, 12);
    // The sliver is 3 wide, hence a fragment, and touches no pixel of the L. It starts inside the
    // L's 16 by 16 rectangle and runs down to row 28, so the merged cell is 16 by 28.
    sheet.Fill(10, 8, 3, 20);
    EXPECT_EQ(Detect(sheet), (Cells{{0, 0, 16, 28, 0}}));
}

TEST(SpriteCellDetection, MatchesThePlainLoopsOnRandomSheets) {
    // A fixed seed lets a failing round be run again.
    std::mt19937 random(85);
    for (int round = 0; round < 200; ++round) {
        const int32_t w = 8 + int32_t(random() % 90), h = 8 + int32_t(random() % 70);
        SheetPixels sheet(w, h);
        // The rounds alternate between scattered pixels, boxes of up to 4 a side and boxes of up
        // to 8. The small boxes fall on both sides of the 4 by 4 threshold and exercise the
        // fragment passes.
        const int kind = round % 3;
        if (kind == 0) {
            // Dithered: lone pixels and specks at any density.
            const uint32_t density = 1 + random() % 60;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (random() % 100 < density)
                        sheet.Set(x, y);
        } else {
            const int boxes = 1 + int(random() % 25);
            for (int b = 0; b < boxes; ++b) {
                const uint32_t most = kind == 1 ? 4 : 8;
                const int32_t bw = 1 + int32_t(random() % most), bh = 1 + int32_t(random() % most);
                // The sheet is at least 8 each way and a box at most 8, so each modulus is at
                // least 1 and the box fits. Fill does no bounds check of its own.
                sheet.Fill(int32_t(random() % uint32_t(w - bw + 1)), int32_t(random() % uint32_t(h - bh + 1)), bw, bh);
            }
        }
        ASSERT_EQ(Detect(sheet), DetectByLoops(sheet)) << "round " << round << ", " << w << " by " << h;
    }
}

// Labels follow the first pixel met row by row: the pair in row 0, then the pixel at (0, 1), then
// the one at (1, 2). That last region reaches down into row 3 and so spans columns 1 to 5.
TEST(SpriteCellDetection, LabelsRegionsInScanOrderWithFourNeighbours) {
    SheetPixels sheet(6, 4);
    sheet.Fill(3, 0, 2, 1);
    sheet.Set(0, 1);
    sheet.Set(1, 2); // diagonal to (0, 1): joined only to the row below
    sheet.Fill(1, 3, 5, 1);
    std::vector<ConnectedComponent> components;
    ASSERT_TRUE(labelConnectedComponents(sheet.rgba.data(), sheet.width, sheet.height, components));
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(components[0].label, 1);
    EXPECT_EQ(components[0].minX, 3);
    EXPECT_EQ(components[0].maxX, 4);
    EXPECT_EQ(components[1].minX, 0);
    EXPECT_EQ(components[1].maxY, 1);
    EXPECT_EQ(components[2].label, 3);
    EXPECT_EQ(components[2].minX, 1);
    EXPECT_EQ(components[2].minY, 2);
    EXPECT_EQ(components[2].maxX, 5);
    EXPECT_EQ(components[2].maxY, 3);
}

// Thin and wide sheets, sparse and dense specks, and combs whose teeth join
// only at their far end, where regions meet late in the scan.
TEST(SpriteCellDetection, LabelsAsTheFloodFillOnRandomSheets) {
    std::mt19937 random(1085);
    for (int round = 0; round < 300; ++round) {
        // Some wider than two words of 64 columns, runs reaching across them.
        const int32_t w = round % 10 == 0 ? 1 : 1 + int32_t(random() % (round % 3 == 0 ? 200 : 70));
        const int32_t h = round % 10 == 1 ? 1 : 1 + int32_t(random() % 50);
        SheetPixels sheet(w, h);
        const uint32_t density = random() % 100;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (random() % 100 < density)
                    sheet.Set(x, y);
        // The teeth stand on the even columns and meet in the bottom row, so regions that began
        // separately have to be united at the very end.
        if (round % 4 == 0) {
            for (int32_t x = 0; x < w; x += 2)
                sheet.Fill(x, 0, 1, h);
            sheet.Fill(0, h - 1, w, 1);
        }
        std::vector<ConnectedComponent> components{{7, 1, 1, 1, 1}}; // appended after what is there
        ASSERT_TRUE(labelConnectedComponents(sheet.rgba.data(), w, h, components));
        // The entry put in beforehand is removed before comparing. The flood fill counts from 1,
        // so the new labels must do so too, whatever the list already held.
        components.erase(components.begin());
        ASSERT_EQ(Fields(components), Fields(LabelByFloodFill(sheet))) << "round " << round << ", " << w << " by " << h;
    }
}

TEST(SpriteCellDetection, RefusesImagesWithoutPixels) {
    std::vector<ConnectedComponent> components;
    // Only one pixel exists, so a call with larger dimensions must be refused before the image is
    // read.
    const uint8_t pixel[4] = {0, 0, 0, 255};
    EXPECT_FALSE(labelConnectedComponents(nullptr, 4, 4, components));
    EXPECT_FALSE(labelConnectedComponents(pixel, 0, 1, components));
    EXPECT_FALSE(labelConnectedComponents(pixel, 1, -1, components));
    EXPECT_FALSE(labelConnectedComponents(pixel, 1 << 15, 1 << 14, components)); // past the limit, never read
    // A refused call must leave the caller's list as it was.
    EXPECT_TRUE(components.empty());
}

TEST(SpriteCellDetection, SheetReplacesItsCells) {
    SheetPixels pixels(32, 32);
    pixels.Fill(2, 2, 8, 8);
    ImImageSpriteSheet sheet;
    sheet.SetImage(pixels.rgba.data(), pixels.width, pixels.height, nullptr);
    // Two stale cells are planted first; the result must hold only the detected one, so generating
    // replaces the list and does not add to it.
    sheet.SetCellInformation({{0, 0, 1, 1, 1}, {5, 5, 1, 1, 1}});
    sheet.GenerateCellInformation();
    EXPECT_EQ(sheet.GetCells(), (Cells{{2, 2, 8, 8, 0}}));
}

} // namespace
