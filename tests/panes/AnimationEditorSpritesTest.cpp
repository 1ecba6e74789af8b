/*
 * Drives the sprite sheet canvas with simulated clicks, drags and keys, and checks both the pane's
 * cell list and the undo stack after each edit. A test first cuts the sheet into 16 by 16 cells
 * through the dialog, then acts on sheet positions converted to screen points. The scene is
 * serialized before an edit, and that text is what one undo must restore. The canvas name is
 * resolved once the editor is open, since it is built from the live parent window.
 */
#include "AnimationEditorFixture.h"

#include <functional>
#include <vector>

namespace KS {
namespace {

// The Walker's editor on its Sprites tab.
class AnimationEditorSpritesTest : public AnimationEditorFixture {
protected:
    // An ASSERT in the base set-up only leaves that function, so the bool result is what keeps
    // mPane from being dereferenced while null.
    void SetUp() override {
        if (!SetUpOpened())
            return;
        mCanvas = ChildName(mPane->SpriteSheetWindow(), "SpriteCanvas_Child");
    }
    // Takes sheet pixels and returns a screen point under the canvas's present view, so it is
    // called right before each click rather than stored.
    ImVec2 SheetPoint(float x, float y) const { return mPane->GetCanvas().CanvasToScreen(ImVec2(x, y)); }
    // Leaves the cut applied and the dialog answered. An ASSERT failing in here ends this helper
    // only, not the test that called it.
    void CutFixed(const char* width, const char* height) {
        ClickItem(mCanvas, "Cut...");
        const std::string dialog = mEditor.GetModalDialog().GetTitle();
        ASSERT_EQ(mEditor.GetModalDialog().GetMessage(), "Cut Sprites");
        ClickCombo(dialog, "##_cutMethod");
        // One step down from the entry the combo opens on picks the fixed size method, whose width
        // and height fields are filled next.
        PressKey(ImGuiKey_DownArrow);
        PressKey(ImGuiKey_Enter);
        for (auto [field, text] : {std::pair{"##_cutWidth", width}, std::pair{"##_cutHeight", height}}) {
            ClickItem(dialog, field);
            mDriver.Text(text);
            mDriver.Frames(1);
            // Enter ends the edit of this field before the next one is clicked.
            PressKey(ImGuiKey_Enter);
        }
        ClickItem(dialog, "Cut");
        mDriver.Frames(2);
    }

    std::string mCanvas;
};

TEST_F(AnimationEditorSpritesTest, AFixedSizeCutMakesAGridInReadingOrderAsOneStep)
{
    const std::string before = Rewound();
    CutFixed("16", "16");
    const auto& cells = mPane->GetCells().cells;
    ASSERT_FALSE(cells.empty());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].width, 16);
        EXPECT_EQ(cells[i].height, 16);
        // Position must strictly increase by row, then by column: (16, 0) may be followed by (32,
        // 0) or (0, 16), while a repeated cell fails.
        if (i > 0)
            EXPECT_TRUE(cells[i].y > cells[i - 1].y || (cells[i].y == cells[i - 1].y && cells[i].x > cells[i - 1].x))
                << "reading order at " << i;
    }
    EXPECT_EQ(GetAuthoringRectCount(mWalker), int(cells.size()));
    ExpectOneUndoStep(before, "Cut Sprites");
    // A reload after undo never runs the cutter: the cells are the component's again.
    EXPECT_EQ(mPane->GetCells().cells.size(), size_t(GetAuthoringRectCount(mWalker)));
}

// Delete takes the selected cells only while the pane has the keyboard:
// typing Delete into another window's field leaves them be.
TEST_F(AnimationEditorSpritesTest, DeleteRemovesTheSelectedCellsUnlessAnotherWindowsFieldHasTheKeyboard)
{
    CutFixed("16", "16");
    const size_t count = mPane->GetCells().cells.size();
    // Copied by value, because the cell is deleted below and its position is still needed for the
    // second click.
    const ImImageSpriteCell first = mPane->GetCells().cells[0];
    mDriver.Click(SheetPoint(float(first.x) + 4.0f, float(first.y) + 4.0f));
    mDriver.Frames(1);
    ASSERT_EQ(mPane->GetCells().selection, std::vector<int>{0});

    // A field of a window of its own, focused and typed into.
    char text[32] = "abc";
    // Replaces the fixture's frame callback, so the engine frame and editor update are repeated
    // here, with the extra window drawn before EndFrame. The buffer is captured by reference and
    // must outlive every frame run with this callback.
    mDriver.SetUI([this, &text] {
        mRoot.RunFrames(1);
        EditorUIFrameParameters parameters;
        mEditor.BeginFrame(parameters);
        mEditor.Update(parameters);
        ImGui::SetNextWindowPos(ImVec2(900.0f, 600.0f));
        ImGui::Begin("Other");
        ImGui::InputText("##field", text, sizeof text);
        ImGui::End();
        mEditor.EndFrame();
    });
    mDriver.Frames(1);
    ClickItem("Other", "##field");
    PressKey(ImGuiKey_Delete);
    EXPECT_EQ(mPane->GetCells().cells.size(), count);

    // Taken after the ignored Delete, so the step checked below covers only the second one.
    const std::string before = Rewound();
    // Clicking the cell moves the keyboard back from the other window's field and leaves this cell
    // as the one to delete.
    mDriver.Click(SheetPoint(float(first.x) + 4.0f, float(first.y) + 4.0f));
    PressKey(ImGuiKey_Delete);
    mDriver.Frames(1);
    EXPECT_EQ(mPane->GetCells().cells.size(), count - 1);
    ExpectOneUndoStep(before, "Delete Sprites");
}

// One tool's case: act performs the edit through the UI, then check compares the cells from before
// it with the pane's cells after it, ahead of any undo.
struct ToolRow {
    const char* undoName;
    std::function<void()> act;
    std::function<void(const SpriteCellSelection& before, const SpriteCellSelection& after)> check;
};

// Each tool's edit of the 16 by 16 cut, as a user makes it, is one undo step.
TEST_F(AnimationEditorSpritesTest, EveryToolsEditIsOneUndoStep)
{
    // Clicks 3 pixels inside a cell, looked up at call time since edits change the list. With add
    // the modifier is held for this click alone, so the cell joins the selection instead of
    // replacing it.
    auto clickCell = [this](int cell, bool add) {
        const ImImageSpriteCell c = mPane->GetCells().cells[size_t(cell)];
        mDriver.Modifiers(add, false, false, false);
        mDriver.Click(SheetPoint(float(c.x) + 3.0f, float(c.y) + 3.0f));
        mDriver.Modifiers(false, false, false, false);
        mDriver.Frames(1);
    };
    const std::vector<ToolRow> rows = {
        {"Merge Sprites",
         [&] {
             clickCell(0, false);
             clickCell(1, true);
             ClickItem(mCanvas, "Merge");
         },
         [](const SpriteCellSelection& before, const SpriteCellSelection& after) {
             ASSERT_EQ(after.cells.size(), before.cells.size() - 1);
             // The widths add up because cells 0 and 1 are neighbours in one row: 16 + 16 gives
             // 32.
             EXPECT_EQ(after.cells[0].width, before.cells[0].width + before.cells[1].width);
         }},
        {"Shrink Sprites",
         [&] {
             clickCell(0, false);
             ClickItem(mCanvas, "Shrink");
         },
         [](const SpriteCellSelection& before, const SpriteCellSelection& after) {
             // The figure stands narrower than its cell, and as tall.
             ASSERT_EQ(after.cells.size(), before.cells.size());
             EXPECT_LT(after.cells[0].width, before.cells[0].width);
             EXPECT_GT(after.cells[0].width, 0);
         }},
        {"Clear Sprites", [this] { ClickItem(mCanvas, "Clear"); },
         [](const SpriteCellSelection&, const SpriteCellSelection& after) { EXPECT_TRUE(after.cells.empty()); }},
        {"Split Sprite",
         [this] {
             ClickItem(mCanvas, "##_toolSplit");
             const ImImageSpriteCell c = mPane->GetCells().cells[0];
             // The point lies 8 pixels into a 16 pixel wide cell. A horizontal cut would leave two
             // pieces of full width, summing to 32 instead of 16.
             mDriver.Click(SheetPoint(float(c.x) + 8.0f, float(c.y) + 5.0f));
             mDriver.Frames(1);
         },
         [](const SpriteCellSelection& before, const SpriteCellSelection& after) {
             ASSERT_EQ(after.cells.size(), before.cells.size() + 1);
             EXPECT_EQ(after.cells[0].width + after.cells[1].width, 16) << "a vertical cut without Shift";
         }},
        {"Draw Sprite",
         [this] {
             ClickItem(mCanvas, "##_toolDraw");
             // From x 2 to 30 the box crosses the border between two 16 pixel columns but stays in
             // one row; two cells go and one comes, a net loss of one.
             mDriver.Drag(SheetPoint(2.0f, 2.0f), SheetPoint(30.0f, 10.0f), 6);
             mDriver.Frames(2);
         },
         [](const SpriteCellSelection& before, const SpriteCellSelection& after) {
             // The drawn box takes in the two cells it overlaps.
             EXPECT_EQ(after.cells.size(), before.cells.size() - 1);
         }},
    };
    CutFixed("16", "16");
    for (const ToolRow& row : rows) {
        // A copy, not a reference, since the edit changes the pane's own cells.
        const SpriteCellSelection before = mPane->GetCells();
        const std::string scene = Rewound();
        row.act();
        SCOPED_TRACE(row.undoName);
        row.check(before, mPane->GetCells());
        // Ends with a redo, so the edit is in force again afterwards and needs the further undo
        // below.
        ExpectOneUndoStep(scene, row.undoName);
        // Back to the cut for the next row.
        mEditor.Edit_UndoLocal();
        mDriver.Frames(2);
        // Split and Draw leave their tool active, and a later click on a cell would then edit it
        // instead of selecting it.
        ClickItem(mCanvas, "##_toolSelect");
        EXPECT_EQ(mPane->GetCells().cells.size(), before.cells.size());
    }
}

} // namespace
} // namespace KS
