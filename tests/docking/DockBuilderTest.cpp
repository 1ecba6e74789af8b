/*
 * Builds dock layouts through the DockBuilder calls and checks the node tree, the windows' dock
 * ids and the drawn rects they lead to. The fixture owns a driver that runs frames and a shell
 * with two panes, and a shared helper puts Project in a left column. A layout change is followed
 * by at least two frames before window rects or pane flags are read, because those are updated as
 * the panes are submitted.
 */
#include <gtest/gtest.h>

#include "support/DockTestShell.h"

namespace {

using namespace KS;

// Stage and Project, laid out as a dock space with Project in a left column.
class DockBuilderTest : public ::testing::Test {
protected:
    DockBuilderTest()
    {
        shell.AddPane("Stage");
        shell.AddPane("Project");
    }

    // Starts from a fresh dock space, cuts a column of the given ratio off its left and docks
    // Project there. Returns the column's id; the id of the remaining side goes to rest, which may
    // be null when the caller has no use for it. The dock space id is read after the reset, and
    // the finish call comes once the windows are assigned.
    ImGuiID SplitProjectLeft(float ratio, ImGuiID* rest)
    {
        shell.ResetDockSpace("Stage");
        const ImGuiID left = DockTestShell::Split(shell.DockSpaceId(), ImGuiDir_Left, ratio, rest);
        Dock::DockBuilderDockWindow("Project", left);
        Dock::DockBuilderFinish(shell.DockSpaceId());
        return left;
    }

    // The driver must be declared before the shell: members are constructed in declaration order,
    // and the shell is handed the driver.
    UITestDriver driver;
    DockTestShell shell{driver};
};

TEST_F(DockBuilderTest, SplitKeepsTheCentralNodeOnTheSideThatStays)
{
    driver.Frame();
    const ImGuiID root = shell.DockSpaceId();
    ImGuiID rest = 0;
    const ImGuiID left = SplitProjectLeft(0.2f, &rest);
    driver.Frames(2);

    const Dock::DockNode* central = Dock::DockBuilderGetCentralNode(root);
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->ID, rest);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Stage")), rest);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), left);
    const Dock::DockNode* leftNode = Dock::DockBuilderGetNode(left);
    // One pixel of the 1280 goes to the separator and the rest is rounded to whole pixels: 1279 *
    // 0.2 = 255.8, plus 0.5 and floored gives 256.
    EXPECT_FLOAT_EQ(leftNode->Size.x, std::floor((1280.0f - 1.0f) * 0.2f + 0.5f));
    EXPECT_TRUE(shell.FindPane("Stage")->Docked);
    EXPECT_TRUE(shell.FindPane("Project")->Visible);
}

TEST_F(DockBuilderTest, AWindowInANodeSmallerThanImGuisLeastWindowStaysInsideIt)
{
    driver.Frame();
    // The ratio is chosen to come out at exactly 20 pixels of the 1279 that can be shared.
    SplitProjectLeft(20.0f / 1279.0f, nullptr);
    driver.Frames(2);
    const ImRect window = driver.WindowRect("Project");
    EXPECT_FLOAT_EQ(window.GetWidth(), 20.0f);
    EXPECT_LE(window.Max.x, driver.WindowRect("Stage").Min.x);
}

TEST_F(DockBuilderTest, ALayoutBuiltBeforeThePanesFirstShowKeepsThemWhereItPutThem)
{
    ImGuiID left = 0;
    ImGuiID rest = 0;
    bool built = false;
    // The callback runs inside each frame, so the flag limits the build to the first one;
    // rebuilding every frame would hide whether the panes moved away afterwards.
    shell.SetBeforeDockSpace([&] {
        if (!built) {
            built = true;
            left = SplitProjectLeft(0.2f, &rest);
        }
    });
    // The panes ask to dock into the dock space on first use, as the editor's do.
    driver.Frames(3);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), left);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Stage")), rest);
    EXPECT_TRUE(shell.FindPane("Project")->Visible);
}

TEST_F(DockBuilderTest, MovingALeafsOnlyWindowIntoItsSiblingFoldsTheLeafAway)
{
    driver.Frame();
    const ImGuiID root = shell.DockSpaceId();
    ImGuiID rest = 0;
    const ImGuiID left = SplitProjectLeft(0.2f, &rest);
    driver.Frames(2);

    // The sibling the window goes to is folded into the root as the leaf goes.
    Dock::DockBuilderDockWindow("Project", rest);
    EXPECT_EQ(Dock::DockBuilderGetNode(left), nullptr);
    EXPECT_EQ(Dock::DockBuilderGetNode(rest), nullptr);
    // With one leaf left there is nothing to split, so the root becomes a leaf again, takes over
    // the central role and holds both windows. Ids saved from before the move no longer resolve.
    const Dock::DockNode* node = Dock::DockBuilderGetNode(root);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsLeafNode());
    EXPECT_TRUE(node->IsCentralNode());
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), root);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Stage")), root);
    driver.Frames(2);
    EXPECT_EQ(node->TabBar->Tabs.size(), 2u);
}

} // namespace
