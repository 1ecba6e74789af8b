#include "AnimationEditorFixture.h"

#include "api/ConstructionCommands.h"

namespace KS {
namespace {

class AnimationEditorPaneTest : public AnimationEditorFixture {};

// "Edit Clips..." opens one editor per object; a second press focuses it.
TEST_F(AnimationEditorPaneTest, EditClipsOpensOneEditorPerObjectAndFocusesItAgain)
{
    AnimationEditorPane& pane = Open();
    EXPECT_EQ(AnimationEditorPane::FindEditorPane(mWalker), &pane);
    EXPECT_NE(mDriver.FindWindow(pane.GetWindowName()), nullptr);
    EXPECT_EQ(OpenAnimationEditor(mWalker), &pane);
    mDriver.Frames(2);
    EXPECT_EQ(mEditor.GetPopupPanes().size(), 1u);
    ImGuiWindow* window = mDriver.FindWindow(pane.GetWindowName());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GImGui->NavWindow != nullptr ? GImGui->NavWindow->RootWindow : nullptr, window);
    // The sample's Walker holds no cut of its own: its clip's frames give the cells.
    EXPECT_EQ(pane.GetCells().cells.size(), size_t(GetFrameRectCount(mWalker)));
    EXPECT_EQ(pane.GetCurrentClip(), 0);
}

TEST_F(AnimationEditorPaneTest, TheSpritesTabShowsTheSheetAndTheAnimateTabItsThreeWindows)
{
    AnimationEditorPane& pane = Open();
    EXPECT_EQ(pane.GetActiveTab(), 0);
    const ImRect paneRect = Rect(pane.GetWindowName());
    const ImRect sheet = Rect(pane.SpriteSheetWindow());
    EXPECT_GT(sheet.GetArea(), 0.0f);
    EXPECT_TRUE(paneRect.Contains(sheet)) << "the sheet fills the pane's nested dock space";
    ClickTab("Animate");
    EXPECT_EQ(pane.GetActiveTab(), 1);
    const ImRect preview = Rect(pane.PreviewWindow());
    const ImRect library = Rect(pane.LibraryWindow());
    const ImRect timeline = Rect(pane.TimelineWindow());
    // Preview on the upper left, the library to its right, the timeline below both.
    EXPECT_LT(preview.Max.x, library.Min.x + 1.0f);
    EXPECT_NEAR(preview.GetWidth() / (preview.GetWidth() + library.GetWidth()), 0.36f, 0.03f);
    EXPECT_LE(preview.Max.y, timeline.Min.y + 1.0f);
    EXPECT_NEAR(timeline.GetHeight() / (paneRect.Max.y - preview.Min.y), 0.5f, 0.05f);
    // Back on Sprites, the Animate layout is kept for next time.
    ClickTab("Sprites");
    ClickTab("Animate");
    EXPECT_EQ(Rect(pane.TimelineWindow()).Min.y, timeline.Min.y);
    EXPECT_EQ(pane.GetSequencer().tracks.size(), size_t(Clips()));
}

// The pane closes itself when its object goes, even in the middle of a drag:
// nothing of the open step reaches the undo stack.
TEST_F(AnimationEditorPaneTest, DeletingTheObjectMidDragClosesThePaneAndRecordsNoStep)
{
    AnimationEditorPane& pane = Open();
    ClickTab("Animate");
    const ImRect preview = Rect(pane.PreviewWindow());
    mDriver.PressAndMove(preview.GetCenter(), ImVec2(preview.GetCenter().x + 20.0f, preview.GetCenter().y), 4);
    mDriver.Frames(1);
    const std::string undoBefore = LastUndo();
    EXPECT_EQ(undoBefore, "") << "a drag's step waits for the release";
    mPane = nullptr;
    ASSERT_TRUE(DeleteGameObject(mWalker));
    const std::string deleted = LastUndo();
    mDriver.Frames(2);
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(AnimationEditorPane::FindEditorPane(mWalker), nullptr);
    EXPECT_TRUE(mEditor.GetPopupPanes().empty());
    EXPECT_EQ(LastUndo(), deleted);
}

// A question the pane asked goes with it: the dialog draws no content of a
// pane that is gone, and its answer reaches nothing.
TEST_F(AnimationEditorPaneTest, APaneClosedUnderItsOwnDialogTakesTheDialogWithIt)
{
    AnimationEditorPane& pane = Open();
    ClickTab("Animate");
    ClickItem(pane.TimelineWindow(), "Add Clip");
    ASSERT_TRUE(mEditor.GetModalDialog().IsOpen());
    ASSERT_EQ(mEditor.GetModalDialog().GetMessage(), "Add Clip");
    const int clips = Clips();
    mPane = nullptr;
    pane.SetOpen(false);
    mDriver.Frames(3);
    EXPECT_TRUE(mEditor.GetPopupPanes().empty());
    EXPECT_FALSE(mEditor.GetModalDialog().IsOpen());
    EXPECT_EQ(Clips(), clips);
}

} // namespace
} // namespace KS
