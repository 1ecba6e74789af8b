/*
 * Drives docking with simulated mouse input and checks the node tree, pane flags, window rects,
 * draw order and drawn colours that result. The fixture builds one starting layout and keeps the
 * ids of its three leaves; each test then drags, clicks or toggles a pane, runs a few frames so
 * the change settles, and looks nodes up again by id. That lookup matters because splitting turns
 * a leaf into a parent under the same id, and emptying a leaf by dragging removes it.
 */
#include <gtest/gtest.h>

#include "support/DockTestShell.h"
#include "shell/DockDropTarget.h"
#include "shell/DockSplitter.h"
#include "ui/StyleExtras.h"

namespace {

using namespace KS;
using Dock::DockDropTarget;
using Dock::DockSplitter;

// Project on the left, Stage in the centre, Inspector and Objects tabbed on
// the right, and a floating Palette.
class DockInteractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* title : {"Stage", "Project", "Inspector", "Objects"}) {
            mShell.AddPane(title);
        }
        mShell.AddPane("Palette");
        mShell.AddPane("Tooltip Pad", Dock::WindowFlags_NoDocking);
        // A window exists only once it has been submitted, so one frame has to run before
        // FindWindow can return the Palette to undock.
        mDriver.Frame();
        Dock::DockContextProcessUndockWindow(mDriver.FindWindow("Palette"));
        const DockTestShell::Columns columns = mShell.BuildColumns();
        mLeft = columns.Left;
        mCentre = columns.Centre;
        mRight = columns.Right;
        // Undocked, the palette would keep the whole dock space's size.
        ImGui::SetWindowPos("Palette", ImVec2(100.0f, 400.0f));
        ImGui::SetWindowSize("Palette", ImVec2(300.0f, 200.0f));
        mDriver.Frames(3);
        // Fatal checks here stop a test from running on a wrong starting layout.
        ASSERT_FALSE(Pane("Palette").Docked);
        ASSERT_TRUE(Pane("Objects").Docked);
    }

    DockTestShell::Pane& Pane(const char* title) { return *mShell.FindPane(title); }
    Dock::DockNode* Node(ImGuiID id) { return Dock::DockBuilderGetNode(id); }
    ImGuiID DockOf(const char* title) { return Dock::GetWindowDockIDByID(ImHashStr(title)); }
    // A grab point 30 pixels in from the left edge and halfway down the title bar. It uses the
    // window's present rect, so ask for it after the frames that placed the window.
    ImVec2 TitleBarPoint(const char* title)
    {
        const ImRect rect = mDriver.WindowRect(title);
        return ImVec2(rect.Min.x + 30.0f, rect.Min.y + ImGui::GetFrameHeight() * 0.5f);
    }
    // The centre of a window's tab. A missing tab is reported with EXPECT, since the fatal ASSERT
    // form cannot be used in a function that returns a value; the caller then carries on with an
    // unset rect.
    ImVec2 TabPoint(const char* title)
    {
        ImRect tab;
        EXPECT_TRUE(mDriver.FindTabRect(title, &tab)) << title;
        return tab.GetCenter();
    }

    // Declared ahead of the shell, which is constructed with a reference to it.
    UITestDriver mDriver;
    DockTestShell mShell{mDriver};
    ImGuiID mLeft = 0;
    ImGuiID mRight = 0;
    ImGuiID mCentre = 0;
};

TEST_F(DockInteractionTest, OnlyTheSelectedTabOfANodeDrawsAndAClickOnATabSwitches)
{
    EXPECT_TRUE(Pane("Inspector").Visible);
    EXPECT_FALSE(Pane("Objects").Visible);
    const Dock::DockNode* right = Node(mRight);
    const ImRect window = mDriver.WindowRect("Inspector");
    EXPECT_FLOAT_EQ(window.Min.x, right->Pos.x);
    // The tab bar takes one frame height off the top of the node, and the docked window fills what
    // is left below it.
    EXPECT_FLOAT_EQ(window.Min.y, right->Pos.y + ImGui::GetFrameHeight());
    EXPECT_FLOAT_EQ(window.Max.x, right->Pos.x + right->Size.x);
    // Docked, a window has no title bar and so no close button.
    EXPECT_NE(mDriver.FindWindow("Inspector")->Flags & ImGuiWindowFlags_NoTitleBar, 0);

    mDriver.Click(TabPoint("Objects"));
    EXPECT_TRUE(Pane("Objects").Visible);
    EXPECT_FALSE(Pane("Inspector").Visible);
    EXPECT_EQ(Node(mRight)->SelectedTabId, ImHashStr("Objects"));
}

TEST_F(DockInteractionTest, AWindowDraggedOntoANodesCentreDocksAsItsSelectedTab)
{
    const Dock::DockNode* right = Node(mRight);
    // ImGuiDir_None stands for the centre zone, which adds a tab instead of splitting.
    const ImVec2 centre = DockDropTarget::GetZoneRect(right, ImGuiDir_None).GetCenter();
    // The button stays down here so the preview can be inspected; the window docks on release,
    // which is why Docked is still false until MouseUp.
    mDriver.DragAndHold(TitleBarPoint("Palette"), centre);
    // While held over the zone, the whole node is previewed.
    EXPECT_TRUE(mDriver.HasFilledRect(DockDropTarget::GetPreviewRect(right, ImGuiDir_None),
                                      StyleExtras::GetColorU32(StyleExtras::DockingPreview)));
    EXPECT_FALSE(Pane("Palette").Docked);
    mDriver.MouseUp();
    mDriver.Frames(2);

    EXPECT_EQ(DockOf("Palette"), mRight);
    EXPECT_TRUE(Pane("Palette").Docked);
    EXPECT_TRUE(Pane("Palette").Visible);
    EXPECT_FALSE(Pane("Inspector").Visible);
    // Inspector and Objects were there already, so the Palette makes three. It is appended at the
    // end and also becomes the selected tab.
    ASSERT_EQ(Node(mRight)->TabBar->Tabs.size(), 3u);
    EXPECT_EQ(Node(mRight)->TabBar->Tabs.back().WindowId, ImHashStr("Palette"));
}

TEST_F(DockInteractionTest, AWindowDraggedOntoANodesSideSplitsItAndTheCentreStaysCentral)
{
    const Dock::DockNode* centre = Node(mCentre);
    // Copied before the drop, because the node's area is about to be divided between Stage and the
    // Palette and both are checked against the old bounds.
    const ImRect before(centre->Pos, ImVec2(centre->Pos.x + centre->Size.x, centre->Pos.y + centre->Size.y));
    mDriver.Drag(TitleBarPoint("Palette"), DockDropTarget::GetZoneRect(centre, ImGuiDir_Down).GetCenter());
    mDriver.Frames(2);

    const Dock::DockNode* palette = Node(DockOf("Palette"));
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(palette->ParentNode, nullptr);
    // The leaf that was split keeps its id and becomes the parent, with two new leaves below it.
    // Stage therefore has to be found through DockOf, as mCentre no longer names the node that
    // holds it.
    EXPECT_EQ(palette->ParentNode->ID, mCentre);
    EXPECT_EQ(palette->ParentNode->SplitAxis, ImGuiAxis_Y);
    // Child 0 is the left or upper side and child 1 the right or lower one, so a drop on the
    // bottom lands in child 1.
    EXPECT_EQ(palette->ParentNode->ChildNodes[1], palette);
    EXPECT_FLOAT_EQ(palette->Pos.y + palette->Size.y, before.Max.y);
    const Dock::DockNode* stage = Node(DockOf("Stage"));
    EXPECT_TRUE(stage->IsCentralNode());
    EXPECT_EQ(Dock::DockBuilderGetCentralNode(mShell.DockSpaceId()), stage);
    EXPECT_FLOAT_EQ(stage->Pos.y, before.Min.y);
    EXPECT_TRUE(Pane("Palette").Visible);
    EXPECT_TRUE(Pane("Stage").Visible);
}

// A tab dragged out of its bar and on, in one gesture, onto a zone of the left column.
class DockTabDropTest : public DockInteractionTest, public ::testing::WithParamInterface<ImGuiDir> {};

// Runs once for each zone. The centre joins the leaf and covers Project with the new tab, while a
// side leaves both panes visible next to each other.
TEST_P(DockTabDropTest, ATabDraggedOntoAnotherNodeDocksByCentreOrSide)
{
    const ImGuiDir zone = GetParam();
    mDriver.Drag(TabPoint("Objects"), DockDropTarget::GetZoneRect(Node(mLeft), zone).GetCenter(), 12);
    mDriver.Frames(2);
    const Dock::DockNode* node = Node(DockOf("Objects"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(Pane("Objects").Visible);
    if (zone == ImGuiDir_None) {
        EXPECT_EQ(node->ID, mLeft);
        EXPECT_EQ(node->TabBar->SelectedTabId, ImHashStr("Objects"));
        EXPECT_FALSE(Pane("Project").Visible);
    } else {
        // The leaf split: Objects on the side dropped on, Project on the other.
        ASSERT_NE(node->ParentNode, nullptr);
        EXPECT_EQ(node->ParentNode->ID, mLeft);
        EXPECT_EQ(node->ParentNode->SplitAxis, zone == ImGuiDir_Left || zone == ImGuiDir_Right ? ImGuiAxis_X : ImGuiAxis_Y);
        // For ImGuiDir_Down the axis is Y and side is 1, so Objects is the lower child and Project
        // is child 0. For ImGuiDir_Left the axis is X and side is 0, which swaps them.
        const int side = zone == ImGuiDir_Left || zone == ImGuiDir_Up ? 0 : 1;
        EXPECT_EQ(node->ParentNode->ChildNodes[side], node);
        EXPECT_EQ(node->ParentNode->ChildNodes[1 - side]->ID, DockOf("Project"));
        EXPECT_TRUE(Pane("Project").Visible);
    }
    // The right column keeps the Inspector alone.
    EXPECT_EQ(Node(mRight)->Windows, std::vector<ImGuiID>{ImHashStr("Inspector")});
}

// One centre drop and two splits, which between them cover both axes and both child positions.
INSTANTIATE_TEST_SUITE_P(Zones, DockTabDropTest, ::testing::Values(ImGuiDir_None, ImGuiDir_Left, ImGuiDir_Down));

TEST_F(DockInteractionTest, ATabDraggedOutFloatsWithACloseButtonThatClosesThePane)
{
    const ImVec2 away(640.0f, 420.0f);
    mDriver.Drag(TabPoint("Objects"), away);
    mDriver.Frames(2);
    // A dock id of 0 means the window is in no node.
    EXPECT_EQ(DockOf("Objects"), 0u);
    EXPECT_FALSE(Pane("Objects").Docked);
    EXPECT_TRUE(Pane("Objects").Visible);
    const ImGuiWindow* window = mDriver.FindWindow("Objects");
    EXPECT_TRUE(window->Rect().Contains(away));
    EXPECT_EQ(window->Flags & ImGuiWindowFlags_NoTitleBar, 0);
    EXPECT_EQ(Node(mRight)->TabBar->Tabs.size(), 1u);
    EXPECT_TRUE(Pane("Inspector").Visible);

    // The floating window's close button sits at the right of its title bar.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float button = ImGui::GetFontSize();
    // The button's centre is two paddings and half a button in from the right edge. With a right
    // edge at 800, padding 4 and font size 13, x is 800 - 8 - 6.5 = 785.5.
    const ImVec2 close(window->Pos.x + window->Size.x - style.FramePadding.x * 2.0f - button * 0.5f,
                       window->Pos.y + style.FramePadding.y + button * 0.5f);
    mDriver.Click(close);
    EXPECT_FALSE(Pane("Objects").Open);
    // Closing clears the Open flag but leaves the pane registered with the shell, so it can be
    // shown again.
    EXPECT_NE(mShell.FindPane("Objects"), nullptr);
}

TEST_F(DockInteractionTest, TheLastTabDraggedOutOfALeafFoldsTheLeafAway)
{
    mDriver.Drag(TabPoint("Project"), ImVec2(640.0f, 420.0f));
    mDriver.Frames(2);
    // The left leaf held Project alone. Once empty it is removed and the split beside it moves up
    // into the root, which keeps its id and is still a split of Stage and the right column.
    EXPECT_EQ(Node(mLeft), nullptr);
    const Dock::DockNode* root = Node(mShell.DockSpaceId());
    ASSERT_TRUE(root->IsSplitNode());
    // The rest took the whole width: Stage and the right column side by side.
    EXPECT_FLOAT_EQ(root->ChildNodes[0]->Pos.x, 0.0f);
    EXPECT_EQ(Dock::DockBuilderGetCentralNode(root->ID)->ID, DockOf("Stage"));
    EXPECT_FLOAT_EQ(mDriver.WindowRect("Stage").Min.x, 0.0f);
}

TEST_F(DockInteractionTest, DraggingTheSeparatorResizesBothSides)
{
    const Dock::DockNode* root = Node(mShell.DockSpaceId());
    const ImRect separator = DockSplitter::GetRect(root);
    const float leftBefore = Node(mLeft)->Size.x;
    mDriver.Drag(separator.GetCenter(), ImVec2(separator.GetCenter().x + 50.0f, separator.GetCenter().y));
    mDriver.Frame();
    EXPECT_FLOAT_EQ(Node(mLeft)->Size.x, leftBefore + 50.0f);
    // The ratio is the left width over 1279, the dock space's 1280 less the one-pixel separator. A
    // column of 256 dragged by 50 would give 306 / 1279, about 0.239. Stage starts one pixel after
    // the column ends, hence the 51 below.
    EXPECT_NEAR(root->SplitRatio, (leftBefore + 50.0f) / 1279.0f, 1e-4);
    EXPECT_FLOAT_EQ(mDriver.WindowRect("Project").Max.x, leftBefore + 50.0f);
    EXPECT_FLOAT_EQ(mDriver.WindowRect("Stage").Min.x, leftBefore + 51.0f);

    // Dragged past the edge, the column keeps room for its tab bar and a line.
    const ImVec2 moved = DockSplitter::GetRect(root).GetCenter();
    // The separator has moved, so its rect is read again before the second drag. The target lies
    // left of the screen and would make the width negative; it is held at two frame heights
    // instead.
    mDriver.Drag(moved, ImVec2(-40.0f, moved.y));
    mDriver.Frame();
    EXPECT_FLOAT_EQ(Node(mLeft)->Size.x, 2.0f * ImGui::GetFrameHeight());
}

TEST_F(DockInteractionTest, DockedWindowsStayBelowFloatingOnesMadeBeforeThem)
{
    // Project was made before Inspector; floating now, it must stay above it.
    Dock::DockContextProcessUndockWindow(mDriver.FindWindow("Project"));
    ImGui::SetWindowPos("Project", ImVec2(900.0f, 200.0f));
    ImGui::SetWindowSize("Project", ImVec2(200.0f, 150.0f));
    mDriver.Frames(2);
    // The point is in the right column and clear of Project, which spans x 900 to 1100. Clicking
    // focuses Inspector, which would normally bring it to the front.
    mDriver.Click(ImVec2(1200.0f, 300.0f));
    EXPECT_EQ(GImGui->NavWindow, mDriver.FindWindow("Inspector"));
    // ImGui keeps this list from back to front, so a lower index is drawn earlier and lies
    // underneath.
    const ImVector<ImGuiWindow*>& order = GImGui->Windows;
    auto position = [&](const char* name) { return order.index_from_ptr(order.find(mDriver.FindWindow(name))); };
    EXPECT_LT(position("Editor DockSpace"), position("Inspector"));
    EXPECT_LT(position("Inspector"), position("Project"));
}

TEST_F(DockInteractionTest, ATabDraggedAlongItsBarReordersAndRecordsTheOrder)
{
    const ImVec2 from = TabPoint("Objects");
    ImRect inspector;
    ASSERT_TRUE(mDriver.FindTabRect("Inspector", &inspector));
    // The height stays the same so that the pointer keeps to the bar; dragging a tab away from its
    // bar undocks it. The drop point is two pixels inside Inspector's left edge, so Objects ends
    // up before it.
    mDriver.Drag(from, ImVec2(inspector.Min.x + 2.0f, from.y), 4);
    mDriver.Frame();
    const auto& tabs = Node(mRight)->TabBar->Tabs;
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].WindowId, ImHashStr("Objects"));
    // The order is kept for each window as well as in the tab bar, and the two have to agree.
    EXPECT_EQ(Dock::GetWindowDockOrder(ImHashStr("Objects")), 0);
    EXPECT_EQ(Dock::GetWindowDockOrder(ImHashStr("Inspector")), 1);
    EXPECT_EQ(DockOf("Objects"), mRight);
}

TEST_F(DockInteractionTest, ANoDockingWindowShowsNoDropZonesAndNeverDocks)
{
    const ImU32 preview = StyleExtras::GetColorU32(StyleExtras::DockingPreview);
    const ImVec2 centre = DockDropTarget::GetZoneRect(Node(mRight), ImGuiDir_None).GetCenter();
    // The gesture is the one that docks the Palette, so the window's flag is what makes the
    // difference. Vertices are counted while the button is down, since a preview belongs to the
    // drag.
    mDriver.DragAndHold(TitleBarPoint("Tooltip Pad"), centre);
    EXPECT_EQ(mDriver.CountVertices(preview), 0);
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(DockOf("Tooltip Pad"), 0u);
    EXPECT_FALSE(Pane("Tooltip Pad").Docked);
}

TEST_F(DockInteractionTest, AClosedPaneHidesItsLeafAndComesBackIntoIt)
{
    Pane("Project").Open = false;
    mDriver.Frames(3);
    // Closing a pane hides its leaf but keeps it in the tree, unlike dragging out the last tab,
    // which removes it. That is why reopening finds the same id.
    EXPECT_FALSE(Node(mLeft)->IsVisible);
    EXPECT_FLOAT_EQ(mDriver.WindowRect("Stage").Min.x, 0.0f);
    Pane("Project").Open = true;
    mDriver.Frames(3);
    EXPECT_EQ(DockOf("Project"), mLeft);
    EXPECT_TRUE(Node(mLeft)->IsVisible);
    EXPECT_TRUE(Pane("Project").Visible);
}

TEST_F(DockInteractionTest, AHiddenTabBarLetsTheSelectedWindowFillItsNode)
{
    Dock::DockNode* central = Dock::DockBuilderGetCentralNode(mShell.DockSpaceId());
    // The flag is set straight on the node and shows in the following frames: the window's top
    // moves up from below the tab bar to the node's own top.
    central->LocalFlags |= Dock::DockNodeFlags_HiddenTabBar;
    mDriver.Frames(2);
    ImRect tab;
    EXPECT_FALSE(mDriver.FindTabRect("Stage", &tab));
    EXPECT_FLOAT_EQ(mDriver.WindowRect("Stage").Min.y, central->Pos.y);
    central->LocalFlags &= ~Dock::DockNodeFlags_HiddenTabBar;
    mDriver.Frames(2);
    EXPECT_TRUE(mDriver.FindTabRect("Stage", &tab));
}

TEST_F(DockInteractionTest, APassthruCentralNodeWithoutWindowsDrawsNothing)
{
    Pane("Stage").Open = false;
    mDriver.Frames(3);
    const Dock::DockNode* central = Dock::DockBuilderGetCentralNode(mShell.DockSpaceId());
    // The central node stays visible even when empty, so that space is still reserved; the check
    // on the background colour shows that nothing is painted there.
    EXPECT_TRUE(central->IsVisible);
    EXPECT_TRUE(central->Windows.empty());
    EXPECT_EQ(mDriver.CountVertices(StyleExtras::GetColorU32(StyleExtras::DockingEmptyBg)), 0);
}

TEST_F(DockInteractionTest, APaneReopenedAsAModalOpensDocksBehindIt)
{
    // The modal opens in the same frame as the pane comes back: this ImGui
    // finds no modal to put a window behind in the modal's first frame.
    bool modal = false;
    mShell.SetBeforeDockSpace([&] {
        // OpenPopup is called once and not again while the popup is open. Closing has to happen
        // between BeginPopupModal and EndPopup, so clearing the modal flag takes effect in the
        // next frame, and EndPopup is called only when Begin returned true.
        if (modal && !ImGui::IsPopupOpen("About")) {
            ImGui::OpenPopup("About");
        }
        if (ImGui::BeginPopupModal("About", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::Text("Kestrine");
            if (!modal) {
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    });
    Pane("Project").Open = false;
    mDriver.Frames(2);
    Pane("Project").Open = true;
    modal = true;
    mDriver.Frames(3);
    EXPECT_TRUE(Pane("Project").Visible);
    EXPECT_EQ(DockOf("Project"), mLeft);
    ImGuiWindow* about = mDriver.FindWindow("About");
    ASSERT_NE(about, nullptr);
    // The reappearing pane must neither take focus from the modal nor rise above it in the window
    // order.
    EXPECT_EQ(GImGui->NavWindow, about);
    const ImVector<ImGuiWindow*>& order = GImGui->Windows;
    EXPECT_LT(order.index_from_ptr(order.find(mDriver.FindWindow("Project"))), order.index_from_ptr(order.find(about)));
    modal = false;
    // Frames are needed for the callback to see the cleared flag and close the popup, leaving the
    // popup stack empty.
    mDriver.Frames(2);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
}

} // namespace
