/*
 * Starts the whole editor shell headless and checks the dock tree that its layout code leaves
 * behind: which panes are open, which node holds each of them and which tab is in front. A test
 * starts the shell, applies a layout either through the first start or through a request, and
 * draws frames before it reads the result. Two of the tests replace the fixture's frame function,
 * one to interfere between the tree's build and the panes' drawing, the other to stop after the
 * build.
 */
#include "shell/EditorLayout.h"

#include <gtest/gtest.h>

#include "shell/Dock.h"
#include "shell/EditorShellFixture.h"
#include "shell/PlaceholderPane.h"

namespace KS {
namespace {

class EditorLayoutTest : public EditorShellFixture {
protected:
    Dock::DockNode* NodeOf(int pane) { return Dock::GetWindowDockNode(WindowOf(pane)); }
    // The pane's window is its node's front tab and the one shown.
    bool InFront(int pane)
    {
        const Dock::DockNode* node = NodeOf(pane);
        // ImGui uses the hash of a top-level window's name as its ID, so the title's hash can be
        // compared with the IDs the tab bar stores.
        const ImGuiID id = ImHashStr(PaneAt(pane).GetTitle());
        // Both halves matter: a tab that is selected but stands second fails, and so does a first
        // tab that is hidden behind another. The null and empty checks stand first so that Tabs[0]
        // is read only when it exists.
        return node != nullptr && node->TabBar != nullptr && !node->TabBar->Tabs.empty() &&
               node->TabBar->Tabs[0].WindowId == id && node->TabBar->SelectedTabId == id;
    }
};

TEST_F(EditorLayoutTest, TheFirstStartAppliesTheDefaultLayoutWithTheFrontTabsChosen)
{
    StartEditor(true);
    mDriver.Frames(3);
    const int open[] = {kStagePane, kProjectPane, kVariablesPane, kListsPane, kChannelsPane, kInspectorPane,
                        kActionPalettePane, kToolsPane, kObjectsPane, kLayersPane};
    for (int pane : open) {
        EXPECT_TRUE(PaneAt(pane).IsOpen()) << PaneAt(pane).GetTitle();
        EXPECT_TRUE(PaneAt(pane).IsDocked()) << PaneAt(pane).GetTitle();
    }
    for (int pane : {kSnapshotsPane, kProjectSettingsPane, kTextDatabaseEditorPane, kDebugLogPane, kNetworkPane}) {
        EXPECT_FALSE(PaneAt(pane).IsOpen()) << PaneAt(pane).GetTitle();
    }
    EXPECT_TRUE(InFront(kVariablesPane));
    EXPECT_TRUE(InFront(kInspectorPane));
    EXPECT_TRUE(InFront(kObjectsPane));
    EXPECT_EQ(NodeOf(kListsPane), NodeOf(kVariablesPane));
    EXPECT_EQ(NodeOf(kLayersPane), NodeOf(kObjectsPane));
    EXPECT_NE(NodeOf(kToolsPane), NodeOf(kObjectsPane));
    // The stage keeps the central node, a fifth of the width to the left of it.
    const Dock::DockNode* central = Dock::DockBuilderGetCentralNode(EditorLayout::DockSpaceId());
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(NodeOf(kStagePane), central);
    // A fifth of 1280 is 256, so a width from 254 to 258 passes.
    EXPECT_NEAR(NodeOf(kProjectPane)->Size.x, 1280.0f * 0.2f, 2.0f);
    // The first frame ends with no window focused.
    EXPECT_EQ(GImGui->NavWindow, nullptr);
    // The tools strip is two rows of buttons high.
    const float strip = 2.0f * ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().WindowPadding.y;
    EXPECT_NEAR(NodeOf(kToolsPane)->Size.y, strip, 2.0f);
}

TEST_F(EditorLayoutTest, TheDefaultLayoutFromTheMenuFocusesTheInspector)
{
    StartEditor(false);
    mDriver.Frames(2);
    // Opened by hand so that the layout has a pane to close; the default layout leaves this one
    // shut.
    PaneAt(kDebugLogPane).SetOpen(true);
    mEditor.Window_LayoutDefault();
    mDriver.Frames(2);
    // Unlike the first start, which ends with no focused window, a layout chosen by the user hands
    // the focus to a pane.
    EXPECT_EQ(GImGui->NavWindow, WindowOf(kInspectorPane));
    EXPECT_FALSE(PaneAt(kDebugLogPane).IsOpen());
    EXPECT_TRUE(InFront(kVariablesPane));
    EXPECT_TRUE(InFront(kObjectsPane));
}

TEST_F(EditorLayoutTest, TheSimpleLayoutClosesTheDataPanesAndEveryPopup)
{
    StartEditor(true);
    mDriver.Frames(2);
    mEditor.NewPopupPane(new PlaceholderPane("Player 2", 'STG1', true, false));
    mDriver.Frame();
    // Without this the later check for an empty list would pass even if the popup had never been
    // added.
    ASSERT_EQ(mEditor.GetPopupPanes().size(), 1u);
    mEditor.Window_LayoutSimple();
    mDriver.Frames(2);
    EXPECT_TRUE(mEditor.GetPopupPanes().empty());
    for (int pane : {kVariablesPane, kListsPane, kChannelsPane, kActionPalettePane, kObjectsPane}) {
        EXPECT_FALSE(PaneAt(pane).IsOpen()) << PaneAt(pane).GetTitle();
    }
    for (int pane : {kStagePane, kProjectPane, kInspectorPane, kToolsPane, kLayersPane}) {
        EXPECT_TRUE(PaneAt(pane).IsOpen()) << PaneAt(pane).GetTitle();
        EXPECT_TRUE(PaneAt(pane).IsDocked()) << PaneAt(pane).GetTitle();
    }
    // Two frames are enough for the request to be worked off, and no step of it is left pending.
    EXPECT_EQ(mEditor.Layout().GetState(), EditorLayout::kNone);
}

TEST_F(EditorLayoutTest, APaneDockedElsewhereWhileTheLayoutAppliesIsMovedBack)
{
    StartEditor(true);
    mDriver.Frames(2);
    mEditor.Window_LayoutDefault();
    // Makes the same three calls as the fixture's own frame function, with the interference placed
    // after BeginFrame and before Update.
    mDriver.SetUI([this] {
        mParameters = EditorUIFrameParameters();
        mEditor.BeginFrame(mParameters);
        // As a window's saved settings would, between the tree's build and the panes.
        if (mEditor.Layout().GetState() == EditorLayout::kDefaultBuilt) {
            Dock::DockBuilderDockWindow("Layers", Dock::DockBuilderGetCentralNode(EditorLayout::DockSpaceId())->ID);
        }
        mEditor.Update(mParameters);
        mEditor.EndFrame();
    });
    mDriver.Frames(2);
    // The central node is where the pane was pushed, so a match with the layout's own record shows
    // the layout had the last word.
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Layers")), mEditor.Layout().GetDockId(kLayersPane));
    EXPECT_EQ(NodeOf(kLayersPane), NodeOf(kObjectsPane));
}

TEST_F(EditorLayoutTest, LeftmostTabsAreChosenOnlyWhereANodeHoldsTwoOrMore)
{
    StartEditor(true);
    mDriver.Frames(3);
    // Lists to the front by hand, then the first frame's rule again.
    Dock::DockNode* data = NodeOf(kListsPane);
    Dock::DockNode* tools = NodeOf(kToolsPane);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(tools, nullptr);
    // Both the current and the pending selection are set, so no older choice is waiting. No frame
    // is drawn afterwards, so the checks read what SelectLeftmostTabs itself did.
    data->TabBar->SelectedTabId = data->TabBar->NextSelectedTabId = ImHashStr("Lists");
    const ImGuiID toolsSelected = tools->TabBar->SelectedTabId;
    EditorLayout::SelectLeftmostTabs(Dock::DockBuilderGetNode(EditorLayout::DockSpaceId()));
    EXPECT_EQ(data->TabBar->SelectedTabId, ImHashStr("Variables"));
    EXPECT_EQ(tools->TabBar->SelectedTabId, toolsSelected);
}

TEST_F(EditorLayoutTest, ModalPanesAreNeitherClosedNorDocked)
{
    StartEditor(false);
    mDriver.Frames(2);
    PaneAt(kAlertPane).SetOpen(true);
    mEditor.Layout().Request(EditorLayout::kApplyDefault);
    // Only the tree's build: the modal is not drawn.
    mDriver.SetUI([this] { mEditor.Layout().BeforeDockSpace(mEditor); });
    mDriver.Frame();
    EXPECT_TRUE(PaneAt(kAlertPane).IsOpen());
    EXPECT_FALSE(PaneAt(kAboutPane).IsOpen());
    for (int pane : {kLoginPane, kProgressPane, kAlertPane, kAboutPane}) {
        // Zero is ImGui's ID for no node; the layout has no place for a modal, and the dock
        // settings hold none either.
        EXPECT_EQ(mEditor.Layout().GetDockId(pane), 0u);
        EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr(PaneAt(pane).GetTitle())), 0u);
    }
}

} // namespace
} // namespace KS
