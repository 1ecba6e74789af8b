/*
 * Checks the list of sprite rectangles cut from a sheet: how cells are sorted, selected, merged,
 * deleted, split and drawn, and how they are stored on an object. The first tests build a
 * selection from literal cells, run an operation and compare the whole list, so order and flags
 * count as much as the rectangles. The later ones make an object in an empty scene and save and
 * load its cells by ID. A cell is written as x, y, width, height and flags.
 */
#include "panes/SpriteCellRects.h"
#include "panes/SheetPixels.h"
#include "panes/SpriteCellSelection.h"

#include "api/FrameAnimationCommands.h"
#include "api/UndoCommands.h"
#include "components/FrameAnimationComponent.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KS;

namespace {

using Cells = std::vector<ImImageSpriteCell>;
constexpr int32_t kSel = ImImageSpriteCell::kSelected;

// An object with a sprite animation in an empty scene; 0 when none could be made.
uint64_t AddWalker(EditorTestRoot& root) {
    // A fatal gtest assertion needs a void function, so failure goes back as 0 and each caller
    // asserts on it before using the ID.
    if (!root.SelectEmptyScene())
        return 0;
    Handle<GameObject> walker = root.AddObject("Walker", 0, 0);
    walker->AddComponent<FrameAnimationComponent>();
    return walker->GetUniqueID();
}

SpriteCellSelection Sheet(Cells cells) {
    SpriteCellSelection sheet;
    sheet.cells = std::move(cells);
    return sheet;
}

TEST(SpriteCellSelection, SortsRowByRowStably) {
    SpriteCellSelection sheet = Sheet({{40, 2, 10, 10, 0},  // joins, the row bottom goes to 12
                                       {20, 0, 10, 10, 0},  // starts the row, bottom 10
                                       {0, 7, 10, 10, 0},   // centre 12: exactly on the bottom, next row
                                       {0, 1, 10, 10, 1},
                                       {0, 1, 10, 10, 2}}); // equal cells keep their order
    // The row's bottom grows from 10 to 11 and then 12 as the cells at y 1 and y 2 join. The last
    // cell's centre, 7 + 5 = 12, is not above it and opens a new row. Within a row x decides.
    sheet.SortCellsInSheetOrder();
    EXPECT_EQ(sheet.cells, (Cells{{0, 1, 10, 10, 1}, {0, 1, 10, 10, 2}, {20, 0, 10, 10, 0}, {40, 2, 10, 10, 0},
                                  {0, 7, 10, 10, 0}}));
}

TEST(SpriteCellSelection, ToggleRangeAreaAndOutOfListIndexes) {
    SpriteCellSelection sheet = Sheet({{0, 0, 8, 8, 0}, {8, 0, 8, 8, 0}, {16, 0, 8, 8, 0}, {24, 0, 8, 8, 0}});
    sheet.ToggleCellSelection(2);
    sheet.ToggleCellSelection(7);
    sheet.ToggleCellSelection(-1);
    // The ends are reversed and one lies outside the list, yet cells 0 to 3 are selected. Cell 2
    // is already in and keeps its place in front.
    sheet.SelectCellRange(3, -5);
    EXPECT_EQ(sheet.selection, (std::vector<int>{2, 0, 1, 3}));
    sheet.ToggleCellSelection(0);
    EXPECT_EQ(sheet.selection, (std::vector<int>{2, 1, 3}));
    // The selection is held twice, as indexes and as cell flags, so toggling off must clear both.
    EXPECT_EQ(sheet.cells[0].flags, 0);
    sheet.DeselectAll();
    // The area spans x 7 to 30. Cell 0 (0 to 8) and cell 3 (24 to 32) are only partly covered and
    // stay out.
    sheet.SelectInArea(ImVec2(30, 8), ImVec2(7, 0));
    EXPECT_EQ(sheet.selection, (std::vector<int>{1, 2}));
    EXPECT_EQ(sheet.GetCell(4), nullptr);
    EXPECT_EQ(sheet.GetCell(-1), nullptr);
}

TEST(SpriteCellSelection, MergeKeepsTheHighestSelectedCell) {
    SpriteCellSelection sheet = Sheet({{0, 0, 8, 8, kSel}, {40, 0, 8, 8, 0}, {10, 20, 8, 8, kSel}, {30, 5, 4, 4, kSel}});
    sheet.selection = {0, 2, 3};
    // The merged cell is the bounding box of the three: right edge 30 + 4 = 34, bottom edge 20 + 8
    // = 28.
    sheet.MergeSelection();
    // The small cell's centre lies above the merged one's: a row of its own, first.
    EXPECT_EQ(sheet.cells, (Cells{{40, 0, 8, 8, 0}, {0, 0, 34, 28, 0}}));
    // Merging shortens and reorders the list, so indexes kept from before would point at other
    // cells.
    EXPECT_TRUE(sheet.selection.empty());
    EXPECT_EQ(sheet.anchor, -1);
}

TEST(SpriteCellSelection, DeleteSkipsIndexesOutsideTheList) {
    SpriteCellSelection sheet = Sheet({{0, 0, 8, 8, kSel}, {8, 0, 8, 8, 0}, {16, 0, 8, 8, kSel}});
    // Indexes 2 and 0 mean places in the list before anything is removed.
    sheet.selection = {2, 9, 0, -3};
    sheet.DeleteSelectedCells();
    EXPECT_EQ(sheet.cells, (Cells{{8, 0, 8, 8, 0}}));
}

TEST(SpriteCellSelection, SplitAndDraw) {
    SpriteCellSelection sheet = Sheet({{0, 0, 16, 16, kSel}, {20, 0, 8, 8, 0}});
    EXPECT_TRUE(sheet.SplitCellAt(ImVec2(5.5f, 6), true)); // horizontal: an upper and a lower part
    // The upper part keeps the cell's place, the lower one goes to the end, and the selected flag
    // is gone from both.
    EXPECT_EQ(sheet.cells, (Cells{{0, 0, 16, 6, 0}, {20, 0, 8, 8, 0}, {0, 6, 16, 10, 0}}));
    EXPECT_FALSE(sheet.SplitCellAt(ImVec2(20, 4), false)); // on an edge: a part of width 0
    EXPECT_FALSE(sheet.SplitCellAt(ImVec2(50, 50), false));

    EXPECT_FALSE(sheet.DrawCell(ImVec2(3, 3), ImVec2(4.5f, 30), 64, 64)); // 1 pixel wide
    ASSERT_TRUE(sheet.DrawCell(ImVec2(22, 30), ImVec2(-5, 2), 64, 64));   // over all three cells
    // The drawn area is x 0 to 22 and y 2 to 30 once -5 is clamped. Absorbing the cells it touches
    // moves the right edge to 20 + 8 = 28 and the top to 0.
    EXPECT_EQ(sheet.cells, (Cells{{0, 0, 28, 30, 0}}));
    ASSERT_TRUE(sheet.DrawCell(ImVec2(40, 40), ImVec2(1e9f, 1e9f), 64, 64));
    // The far corner is clamped to the 64 pixel sheet: 64 - 40 = 24.
    EXPECT_EQ(sheet.cells.back(), (ImImageSpriteCell{40, 40, 24, 24, 0}));
}

TEST(SpriteCellSelection, CellsSaveAsOneUndoStepAndLoadBack) {
    EditorTestRoot root;
    const uint64_t id = AddWalker(root);
    ASSERT_NE(id, 0u);
    const std::string before = root.SerializedScene();
    const Cells cells = {{0, 0, 16, 16, kSel}, {16, 0, 16, 16, 0}};
    SaveAuthoringCells(id, cells, "Cut Sprites");
    EXPECT_STREQ(GetLastUndoOperation(), "Cut Sprites");
    // The selected flag is not saved with the cell.
    EXPECT_EQ(LoadAuthoringCells(id), (Cells{{0, 0, 16, 16, 0}, {16, 0, 16, 16, 0}}));
    Undo();
    EXPECT_TRUE(LoadAuthoringCells(id).empty());
    EXPECT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");
    Redo();
    EXPECT_EQ(LoadAuthoringCells(id).size(), 2u);
    SaveAuthoringCells(id, {}, "Clear Sprites");
    EXPECT_TRUE(LoadAuthoringCells(id).empty());
}

} // namespace

namespace {

TEST(SpriteCellLoading, AuthoringRectanglesThenFrameRectanglesThenDetectionNeverOnReload) {
    EditorTestRoot root;
    const uint64_t id = AddWalker(root);
    ASSERT_NE(id, 0u);
    SheetPixels pixels(40, 20);
    pixels.Fill(2, 2, 6, 6);
    ImImageSpriteSheet sheet;
    sheet.SetImage(pixels.rgba.data(), pixels.width, pixels.height, nullptr);

    EXPECT_EQ(LoadCellsFromComponent(id, sheet, true), (Cells{{2, 2, 6, 6, 0}})) << "detected";
    EXPECT_TRUE(LoadCellsFromComponent(id, sheet, false).empty()) << "a reload never detects";
    // Loading returns the cells and leaves the sheet's own list alone.
    EXPECT_TRUE(sheet.GetCells().empty());

    // The last four values are left, top, right and bottom, so the width is 36 - 20 = 16.
    const FrameRectInfo frame{0, 0, 20, 0, 36, 16};
    const int walk = CreateSequence(id, "Walk");
    AddFrameAnimationFrame(id, walk, AddFrameAnimationRect(id, &frame), 0.1f);
    PlaySequence(id, walk);
    EXPECT_EQ(LoadCellsFromComponent(id, sheet, true), (Cells{{20, 0, 16, 16, 0}})) << "an import's cut";

    // Authored rectangles win over the frame's rectangle that is still there.
    const FrameRectInfo authoring[] = {{0, 0, 1, 1, 5, 5}, {0, 0, NAN, 0, 4, 4}};
    SetAuthoringRects(id, authoring, 2);
    EXPECT_EQ(LoadCellsFromComponent(id, sheet, true), (Cells{{1, 1, 4, 4, 0}})) << "the damaged one dropped";
}

} // namespace
